#!/usr/bin/env python3
"""Writes the seed corpora (corpus/<target>/) from the project's own fixtures and demo data.

Each target's first byte picks its reader (see the target's header comment); the seeds are the
real files behind that byte. Run from anywhere: python3 tests/fuzz/make_corpus.py
"""
import hashlib
import pathlib
import shutil
import struct

here = pathlib.Path(__file__).resolve().parent
root = here.parents[1]
corpus = here / "corpus"


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def read(path):
    return (root / path).read_bytes()


def small_wav():
    """A short 16-bit mono WAV file, as the engine's WAV reader takes them."""
    import io
    import wave
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(struct.pack("<8h", 0, 8000, 16000, 8000, 0, -8000, -16000, -8000) * 8)
    return out.getvalue()


def reset(target):
    shutil.rmtree(corpus / target, ignore_errors=True)


# The JSON records: selector byte, then the file.
reset("fuzz_json")
manifest = ('{"resVersion":3,"fileList":{"Android":"d03b6eb909a53cc019906d2afb69cbd7",'
            '"lua.ab":"d11d210f0d5e29f04006caca40829f30","sat/earth.ab":"e62115dd710848a78a788ecd2a407748",'
            '"skin..v2.ab":"0cc175b9c0f1b6a831c399e269772661"}}')
put("fuzz_json", b"\0" + manifest.encode())
put("fuzz_json", b"\0" + b'{"resVersion":0,"fileList":{}}')
put("fuzz_json", b"\1" + read("demo/data/ChannelConfig.txt"))
put("fuzz_json", b"\2" + read("demo/data/BuildSettings.json"))
put("fuzz_json", b"\2" + b'{"serverHosts":{"Orvia2":"10.0.0.1"},"tileServer":"http://127.0.0.1:8086",'
                        b'"crashReportAppId":"x","adPermissionSuffix":"_ad"}')
for scene in sorted((root / "demo/data/Scenes").glob("*.scene.json")):
    put("fuzz_json", b"\3" + scene.read_bytes())
for prefab in sorted((root / "demo/src/bundles").glob("*/*.prefab.json")):
    put("fuzz_json", b"\4" + prefab.read_bytes())
put("fuzz_json", b"\5" + b'{"ps":[{"curPos":{"x":0,"y":5},"oriPos":{"x":1,"y":0},"rotation":0,'
                        b'"other":[{"x":0,"y":0},{"x":2,"y":0}]}]}')
put("fuzz_json", b"\6" + b'{"partConfigs":[{"id":4,"pos":{"x":0.0,"y":1.0,"z":0.0},'
                        b'"rotate":{"x":0.0,"y":0.7071068,"z":0.0,"w":0.7071068},"scale":{"x":2.0,"y":2.0,"z":2.0}}],'
                        b'"rootScale":1.25}')
put("fuzz_json", b"\6" + b'{"satellites":[{"sort":1}]}')
put("fuzz_json", b"\7" + read("demo/server/version.json"))
for answer in ("demo/server/version.json", "demo/server/update/version.json", "demo/server/web/version.json"):
    put("fuzz_json", b"\10" + read(answer))
put("fuzz_json", b"\10" + b'{"serverMaintenance":false,"forceUpdate":false,"audit":false,"resUrl":"http://127.0.0.1:8080/res/",'
                         b'"absUrl":"http://127.0.0.1:8080/abs/","resProper":false,"absProper":true}')
put("fuzz_json", b"\10" + b'{"serverMaintenance":true,"maintenanceMsg":{"text":1}}')
put("fuzz_json", b"\7" + b'[1,-0.0,1e308,"\\u00e9\\ud83d\\ude00",{"a":null,"b":[true,false]}]')

# Element sets: a byte of extra times, the times, then the lines (the verification set's sets).
reset("fuzz_tle")
lines = read("tests/fixtures/sgp4/SGP4-VER.TLE").decode().splitlines()
elements = [l for l in lines if l[:2] in ("1 ", "2 ")]
times = struct.pack("<2d", 720.0, -5184000.0)
for i in range(0, len(elements) - 1, 2):
    if elements[i].startswith("1 ") and elements[i + 1].startswith("2 "):
        body = (elements[i][:69] + "\n" + elements[i + 1][:69]).encode()
        put("fuzz_tle", b"\2" + times + body)
for tle in sorted((root / "demo/src/bundles/sat_tle").glob("*.txt")):
    text = tle.read_text().splitlines()
    put("fuzz_tle", b"\0" + "\n".join(text[:3]).encode())

# Texts: rich text, date patterns, word lists with a text.
reset("fuzz_text")
put("fuzz_text", b"\0" + '<b>Hello, orbit!</b> A <color=#FFC94D>satellite</color> <size=40><i>卫星</i></size>'.encode())
put("fuzz_text", b"\0" + b"<color=red>unclosed <b>tags</color>")
for pattern in ("yyyy-MM-dd HH:mm:ss", "ddd, dd MMM yyyy h:mm tt", "yy/M/d fff zzz", "'quoted' \\H %d"):
    put("fuzz_text", b"\1" + pattern.encode())
put("fuzz_text", b"\1" + b"637134336000000000")
put("fuzz_text", b"\2" + read("demo/data/Resources/MaskWord.txt") + b"\0" + "a spam and a 笨 蛋 fool".encode())

# Frames of the long connection: messages, heartbeats and empty frames as a server sends them.
reset("fuzz_frames")


def frame(body):
    body = body.encode() if isinstance(body, str) else body
    return struct.pack("<I", len(body)) + body


put("fuzz_frames", b"\7" + frame("echo: hello") + frame("@") + frame("push 1") + frame(""))
put("fuzz_frames", b"\3" + frame("卫星 " * 200) + frame("@")[:3])
put("fuzz_frames", b"\1" + struct.pack("<i", -1))

# Sound clips: the demo's clips as a build generates them (mode byte 0: through the clip loader,
# 1: straight to the decoders), when a build is there.
reset("fuzz_audio")
clips = root / "build/demo-clips/bundles"
for clip in ("widgets_ui/Btn.ogg", "widgets_ui/chime.ogg"):
    if (clips / clip).is_file():
        put("fuzz_audio", b"\0" + (clips / clip).read_bytes())
        put("fuzz_audio", b"\1" + (clips / clip).read_bytes()[:2048])
put("fuzz_audio", b"\0" + small_wav())
# An MPEG audio frame header with silence after it, and an ID3 tag in front of one.
mp3 = bytes([0xFF, 0xFB, 0x90, 0x64]) + bytes(413)
put("fuzz_audio", b"\0" + mp3 * 3)
put("fuzz_audio", b"\1" + b"ID3\x03\x00\x00\x00\x00\x00\x0a" + bytes(10) + mp3 * 2)

# The binding interpreter reads any bytes; a few fixed programs start it off.
reset("fuzz_lua_binding")
for seed in (b"\x00\x04\x02\x02\x01\x03", b"\x05\x04\x03\x04\x05abcde\x02\x07\x01", bytes(range(64))):
    put("fuzz_lua_binding", seed)

# Bundles and pictures: the demo's pictures and sounds (mode byte 0: the archive itself).
reset("fuzz_image")
for picture in ("demo/server/mappic/orvia/map/52X25.jpg", "demo/server/mappic/pictures/ground_station.png"):
    put("fuzz_image", read(picture))
put("fuzz_image", small_wav())
reset("fuzz_bundle")
put("fuzz_bundle", b"\1" + b'{"assets":[{"name":"a","kind":"text","entry":"a.txt"}]}')
# The demo's small bundles as packed by a build (mode byte 0: the archive itself), when one is there.
packed = root / "build/demo/RES/Android"
for bundle in ("ui/main.ab", "sat/ui.ab", "sat/tle.ab", "widgets/ui.ab"):
    if (packed / bundle).is_file():
        put("fuzz_bundle", b"\0" + (packed / bundle).read_bytes())

# WebSocket: a browser's opening handshake (mode byte bit 0), a page's masked frames (bit 1 clear)
# and a server's unmasked ones (bit 1 set): a fragmented message with a ping between, a close.
reset("fuzz_websocket")


def ws_frame(opcode, payload, fin=True, mask=b""):
    payload = payload.encode() if isinstance(payload, str) else payload
    head = bytes([(0x80 if fin else 0) | opcode])
    bit = 0x80 if mask else 0
    if len(payload) < 126:
        head += bytes([bit | len(payload)])
    else:
        head += bytes([bit | 126]) + struct.pack(">H", len(payload))
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)) if mask else head + payload


put("fuzz_websocket", b"\1" + b"GET / HTTP/1.1\r\nHost: 127.0.0.1:40125\r\nUpgrade: websocket\r\n"
    b"Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    b"Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:8080\r\n\r\n")
key = b"\x37\xfa\x21\x3d"
put("fuzz_websocket", b"\4" + ws_frame(2, frame("hello") + frame("@"), mask=key)
    + ws_frame(2, frame("卫星")[:3], fin=False, mask=key) + ws_frame(9, "ping", mask=key)
    + ws_frame(0, frame("卫星")[3:], mask=key) + ws_frame(8, struct.pack(">H", 1000) + b"bye", mask=key))
put("fuzz_websocket", b"\6" + ws_frame(2, frame("echo: hello") + frame("push 1")) + ws_frame(10, "")
    + ws_frame(1, "text " * 40) + ws_frame(8, struct.pack(">H", 1001)))
