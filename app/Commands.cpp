/*
 * Keeps one table of sub-commands and turns a command line into a run of one of them. Main takes
 * the first word as the command's name, finds its entry and hands the remaining words to
 * RunCommand, which parses them against that entry, calls its function and maps the outcome to an
 * exit status. The usage texts are built from the same table, so a new entry is dispatched, listed
 * and documented without a change to the dispatch code. Requested help goes to stdout; usage
 * mistakes and failures go to stderr.
 */
#include "app/Commands.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/Api.h"

namespace vantaro::app {

// An entry gives, in this order, the name, a one-line summary, the long description, operands,
// options and the function to run. The initialisers are positional, so an entry without operands
// or options still needs its empty braces, as `run` and `pack` show. Help lists the commands in
// table order. `pack` and `sgp4` wrap their functions in lambdas because those take plain values
// instead of ParsedArgs; the one for `sgp4` also fills in "improved" when --opsmode is not given.
const std::vector<CommandSpec>& Commands() {
  // Built on the first call and kept until the program ends; being const it cannot be regrown, so
  // the pointers FindCommand returns into it stay valid.
  static const std::vector<CommandSpec> commands = {
      {"run", "the app on a packaged folder (the demo by default)",
       "Runs the app on a packaged folder: loads the launch scene \"login\" and runs frames at up to 60 per\n"
       "second until the app quits, Ctrl-C, a log line contains TEXT, N frames have run or S seconds\n"
       "have passed (without --frames and --seconds there is no limit). Shows the start screen's state\n"
       "and progress. With no server configured, serves the packaged folder's \"server\" in-process (see\n"
       "`vantaro serve`). The persistent folder is locked while the run uses it.\n"
       "Exits 1 when the app did not start (a limit that ends the run on the start screen included), when\n"
       "--until TEXT did not appear, or when the persistent folder is in use by another run.",
       {},
       {{"--data", ValueKind::Path, "DIR", "the packaged folder (default: the demo the build stages beside the program)"},
        {"--persistent", ValueKind::Path, "DIR",
         "the persistent data folder, created if missing (default: $XDG_DATA_HOME/vantaro or ~/.local/share/vantaro)"},
        {"--frames", ValueKind::Count, "N", "stop after N frames (a positive whole number)"},
        {"--seconds", ValueKind::Seconds, "S", "stop after S seconds (a positive number)"},
        {"--until", ValueKind::Text, "TEXT", "stop once a log line contains TEXT (exit 1 if the run ends first)"},
        {"--screenshot", ValueKind::Path, "FILE", "save the last frame as a picture: PNG for .png, JPEG for .jpg or .jpeg"},
        {"--window", ValueKind::Flag, "",
         "show the frames in a window and take its mouse and touch input; uncaught script errors show on an overlay (Escape hides it)"},
        {"--size", ValueKind::Text, "WxH", "the window's size in pixels (default 1280x720)"},
        {"--touch", ValueKind::Flag, "", "in the window, the left mouse button acts as a finger (one-finger gestures)"},
        {"--audio-out", ValueKind::Path, "FILE",
         "record the sound mix, frame by frame, to a 16-bit stereo 48 kHz WAV file (instead of the window's sound device)"},
        {"--console", ValueKind::Flag, "",
         "run Lua lines typed on stdin in the app's script environment between frames, printing values and errors (Ctrl-D ends it, the app goes on)"},
        {"--watch", ValueKind::Path, "SRC",
         "live reload: on a change in the pack source folder SRC, repack what changed into the persistent folder and reload the changed Lua modules in place (those with __reload) or restart the app in place"},
        {"--profile", ValueKind::Path, "FILE",
         "write one CSV row per frame: frame time and its parts, time in Lua, draw calls, live objects and textures, Lua memory (draws every frame; F3 in the window shows the same)"}},
       &Run},
      {"exec", "a Lua script on the engine with the whole binding",
       "Boots the engine with the whole script binding on a manual clock and runs a Lua script;\n"
       "App.RunFrames(n [, seconds]) advances it, App.LogLines() returns the log lines so far. print writes to stdout, log lines go to stderr.\n"
       "App.RecordAudio(FILE) records the sound mix from then on, App.StopRecording() completes the file.\n"
       "Exits 1 when the script raises an error.",
       {{"SCRIPT", "the Lua script to run"}},
       {{"--data", ValueKind::Path, "DIR", "the packaged folder (default: the script's folder)"},
        {"--persistent", ValueKind::Path, "DIR",
         "the persistent data folder, created if missing (default: a fresh temporary folder, removed at exit)"},
        {"--audio-out", ValueKind::Path, "FILE", "record the sound mix of the whole script to a WAV file (as App.RecordAudio)"},
        {"--console", ValueKind::Flag, "",
         "run Lua lines typed on stdin after each frame (in the app's environment once App.Launch made it, else the script's) and after the script until Ctrl-D"}},
       &Exec},
      {"serve", "the development server for a folder of resources",
       "Serves DIR on 127.0.0.1: DIR/res under /res/Android/ (resources with Version.txt), DIR/abs under\n"
       "/abs/Android/ (web bundles), DIR/mappic under /mappic/ and POST /getversioninfo answered from\n"
       "DIR/version.json; resProper and absProper, unless version.json sets them, tell whether the\n"
       "request's resVersion and absVersion are at least those of DIR/res and DIR/abs. Logs each request.\n"
       "Beside it a message server speaks the long connection's frames: it answers heartbeats, echoes\n"
       "each message as \"echo: <text>\" and pushes \"push <n>\" to every connection every few seconds;\n"
       "GET /messages/address tells its port. A WebSocket relay gives pages the same long connection:\n"
       "it relays each WebSocket (binary messages) to the message server byte for byte and takes pages\n"
       "of this server only (GET /messages/address names it as \"websocket\"); in production any\n"
       "WebSocket-to-TCP proxy in front of the real message server does the same job. Runs until Ctrl-C.",
       {{"DIR", "the folder to serve"}},
       {{"--port", ValueKind::Count, "P", "the port (default 8080)"},
        {"--message-port", ValueKind::Count, "P", "the message server's port (default: a free one)"},
        {"--push-seconds", ValueKind::Seconds, "S", "seconds between pushes on each connection (default 5)"},
        {"--relay-port", ValueKind::Count, "P", "the WebSocket relay's port (default: a free one)"},
        {"--relay-connections", ValueKind::Count, "N",
         "WebSockets relayed at once; more are answered 503 (default 64)"},
        {"--web", ValueKind::Path, "BUILD", "also the browser build's page from BUILD/app under / (scripts/web.sh)"}},
       &Serve},
      {"pack", "asset bundles, the script bundle and Version.txt from a source folder",
       "Builds the asset bundles of a source folder, the manifest bundle \"Android\", the script bundle\n"
       "\"lua.ab\" and Version.txt.",
       {{"SRC", "the source folder (version.json, bundles/, lua/)"}, {"OUT", "the folder to write them to"}},
       {},
       [](const ParsedArgs& args) { return Pack(args.operands()); }},
      {"api", "annotation files of the script surface for the Lua language server",
       "Binds every script class as `vantaro exec` does and writes what the binding's registry holds as\n"
       "annotation files for the Lua language server, one per module (OUT/engine.lua, OUT/core.lua, ...):\n"
       "classes with their fields, methods with parameter and result types, constructors, operators,\n"
       "static members and enums. Point the editor's workspace.library at OUT (docs/guide.md).\n"
       "Creates OUT if its parent folder exists; rewrites the files it writes.",
       {{"OUT", "the folder to write the annotation files to"}},
       {},
       &Api},
      {"sgp4", "positions and velocities of the element sets of a verification file",
       "Propagates each pair of element lines of FILE (line 2 carries start, stop and step minutes after\n"
       "column 69) and prints, per set, \"<satellite number> xx\" and one line per time: minutes since the\n"
       "epoch, x y z (km) and vx vy vz (km/s) in the true-equator mean-equinox frame. A propagation error\n"
       "is printed as a \"# *** error\" line where its set stops. Lines starting with '#' are comments.\n"
       "Exits 1 when the file cannot be read or a set cannot be parsed.",
       {{"FILE", "the verification file"}},
       {{"--opsmode", ValueKind::Text, "MODE", "improved (default) or afspc"}},
       [](const ParsedArgs& args) { return Sgp4(args.operand(0), args.Text("--opsmode").value_or("improved")); }},
  };
  return commands;
}

namespace {

// The list of commands; `full` adds every command's own usage.
std::string GlobalUsage(bool full) {
  std::string usage =
      "usage: vantaro <command> [options]\n"
      "       vantaro <command> --help   shows one command\n"
      "\ncommands:\n";
  // The longest name sets the column of the summaries. In this table that is `serve` with 5
  // characters, so `run` is followed by 5 - 3 + 2 = 4 spaces and `serve` by 2, and both summaries
  // start in the same column.
  size_t width = 0;
  for (const CommandSpec& command : Commands()) width = std::max(width, command.name.size());
  for (const CommandSpec& command : Commands()) {
    // `width` is the maximum over this same table, so the unsigned subtraction cannot wrap around.
    usage += "  " + std::string(command.name) + std::string(width - command.name.size() + 2, ' ') +
             std::string(command.summary) + "\n";
  }
  // The detailed texts follow the whole list, each after an empty line; a call without arguments
  // skips them and stays short.
  if (full)
    for (const CommandSpec& command : Commands()) usage += "\n" + Usage(command);
  return usage;
}

// The match is exact and case-sensitive, without abbreviations: `Run` or `ser` give null, and the
// caller words the error. If two entries shared a name, the first would win.
const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : Commands())
    if (command.name == name) return &command;
  return nullptr;
}

// `args` holds the words after the command's name. Shown help returns 0 and a finished command
// returns its own status; 2 marks wrong usage and 1 any other exception, so a calling script can
// tell them apart.
int RunCommand(const CommandSpec& command, std::span<const std::string> args) {
  const std::string prefix = "vantaro " + std::string(command.name) + ": ";
  try {
    // Parsing sits inside the try so that a UsageError it raises is reported like one thrown by
    // the command itself, such as Api's for an empty OUT.
    ParsedArgs parsed = Parse(command, args);
    // Help is answered before the command's function is called, so `vantaro pack --help` builds
    // nothing.
    if (parsed.help()) {
      std::fputs(Usage(command).c_str(), stdout);
      return 0;
    }
    return command.run(parsed);
  } catch (const UsageError& e) {
    // stdout may be buffered while stderr is not: without the flush the error line could land
    // ahead of earlier output when both go to one file. This clause stands before the
    // std::exception one so that wrong usage yields 2 rather than 1.
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s (see vantaro %s --help)\n", prefix.c_str(), e.what(), std::string(command.name).c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s\n", prefix.c_str(), e.what());
    return 1;
  } catch (...) {
    // Takes thrown values outside the std::exception family, which have no what() to print.
    std::fflush(stdout);
    std::fprintf(stderr, "%sunknown error\n", prefix.c_str());
    return 1;
  }
}

}  // namespace

// `args` starts at the command's name, not the program's. For `vantaro api out` it is {"api",
// "out"}: the lookup finds `api`, and RunCommand gets {"out"}, which Api reads as operand 0.
int Main(std::span<const std::string> args) {
  if (args.empty()) {
    // A missing command counts as wrong usage, hence stderr and 2, while the list asked for with
    // --help goes to stdout with 0.
    std::fputs(GlobalUsage(false).c_str(), stderr);
    return 2;
  }
  const std::string& name = args[0];
  // Tested ahead of the table, so an entry named `help` could not be reached.
  if (name == "--help" || name == "-h" || name == "help") {
    // `vantaro help serve` prints the same text as `vantaro serve --help`; further words are
    // ignored.
    if (args.size() > 1) {
      if (const CommandSpec* command = FindCommand(args[1])) {
        std::fputs(Usage(*command).c_str(), stdout);
        return 0;
      }
      // An unknown name ends with 2 instead of falling through to the full list, so a typing
      // mistake does not look like success.
      std::fprintf(stderr, "vantaro: unknown command '%s' (vantaro --help lists the commands)\n", args[1].c_str());
      return 2;
    }
    std::fputs(GlobalUsage(true).c_str(), stdout);
    return 0;
  }
  // Dropping the name leaves an empty span when nothing follows it; the check for empty `args`
  // above makes subspan(1) valid.
  if (const CommandSpec* command = FindCommand(name)) return RunCommand(*command, args.subspan(1));
  // An option ahead of the command is looked up as a name too, so `vantaro --port 80 serve` ends
  // here.
  std::fprintf(stderr, "vantaro: unknown command '%s' (vantaro --help lists the commands)\n", name.c_str());
  return 2;
}

}  // namespace vantaro::app
