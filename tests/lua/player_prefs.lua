-- Stored settings from scripts, with the usual defaults.

PlayerPrefs.DeleteAll()
check(PlayerPrefs.GetString('name') == '' and PlayerPrefs.GetInt('n') == 0 and PlayerPrefs.GetFloat('f') == 0,
      'missing keys read as "", 0 and 0.0')
check(PlayerPrefs.GetString('name', 'anon') == 'anon' and PlayerPrefs.GetInt('n', 7) == 7 and
      near(PlayerPrefs.GetFloat('f', 2.5), 2.5), 'or as the default given')
check(not PlayerPrefs.HasKey('name'), 'HasKey of a missing key')

PlayerPrefs.SetString('name', '卫星')
PlayerPrefs.SetInt('n', -42)
PlayerPrefs.SetFloat('f', 0.25)
check(PlayerPrefs.GetString('name') == '卫星' and PlayerPrefs.GetInt('n') == -42 and near(PlayerPrefs.GetFloat('f'), 0.25),
      'values read back')
check(math.type(PlayerPrefs.GetInt('n')) == 'integer', 'GetInt gives an integer')
check(PlayerPrefs.HasKey('name'), 'HasKey')
check(PlayerPrefs.GetInt('name', 3) == 3, 'a text that is no number reads as the default')
expect_error('bad argument #2', function() PlayerPrefs.SetInt('n', 1.5) end)

PlayerPrefs.DeleteKey('name')
check(not PlayerPrefs.HasKey('name') and PlayerPrefs.HasKey('n'), 'DeleteKey removes one key')
check(PlayerPrefs.Save(), 'Save')
PlayerPrefs.DeleteAll()
check(not PlayerPrefs.HasKey('n') and not PlayerPrefs.HasKey('f'), 'DeleteAll')
