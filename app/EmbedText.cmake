# Writes the text of INPUT into OUTPUT as a C++ raw string literal, so that the program carries it
# and never reads it from disk: cmake -DINPUT=... -DOUTPUT=... -P EmbedText.cmake
file(READ "${INPUT}" text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the literal's end marker )embedded\"")
endif()
file(WRITE "${OUTPUT}" "R\"embedded(${text})embedded\"\n")
