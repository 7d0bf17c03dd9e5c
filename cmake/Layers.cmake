# The game's layers, from the lowest up: a folder may include its own files and the folders
# of the layers below it (docs/ARCHITECTURE.md draws them). The layer check
# (cmake/CheckLayers.cmake, run by ctest as Layers.GameTree) fails on any other include.
set(LAYERS
  "platform"
  "state"
  "ads"
  "race track"
  "vehicle"
  "opponents"
  "hud"
  "screens"
  "scenes"
  "app"
  "tools")

# The outside libraries' headers, which only platform/ and the tools include (glm and the
# JSON library are value types the platform's headers hand out, so they are not in this
# list). SDL's and Bullet's headers are not even on a game file's include path.
set(LIBRARY_FOLDERS platform tools)
set(PLATFORM_ONLY "^(SDL|SDL2/|AL/|bt|Bullet|LinearMath/|sqlite3|curl/|epoxy/|stb|png|jpeglib)")

# Includes that go up, each with its reason (none today: a lower folder declares the part it
# needs and the higher component carries it, see docs/ARCHITECTURE.md). An entry that no
# longer happens fails the check too.
set(LAYER_EXCEPTIONS)
