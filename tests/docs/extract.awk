# Writes the fenced examples of a Markdown file to separate files, numbered in document order:
#   ```cpp file   DIR/PREFIX_N_file.cpp   a translation unit of its own
#   ```cpp task   DIR/PREFIX_N_task.inc   the body of a task (see DocContext.h)
#   ```cpp test   DIR/PREFIX_N_test.inc   the body of a test
#   ```lua        DIR/PREFIX_N_block.lua  a script for `vantaro exec`
#   ```json scene DIR/PREFIX_N_scene.json a scene file
# Other blocks (output listings, formats) are left out.
BEGIN { n = 0; state = 0 }
/^```/ {
  if (state != 0) { if (state == 1) close(out); state = 0; next }
  info = substr($0, 4); split(info, word, " "); lang = word[1]; kind = word[2]
  n++
  ext = ""
  if (lang == "cpp" && kind == "file") ext = "cpp"
  else if (lang == "cpp" && (kind == "task" || kind == "test")) ext = "inc"
  else if (lang == "lua") { ext = "lua"; kind = "block" }
  else if (lang == "json" && kind == "scene") ext = "json"
  if (ext == "") { state = 2; next }
  out = dir "/" prefix "_" n "_" kind "." ext
  printf "" > out
  state = 1
  next
}
state == 1 { print > out }
