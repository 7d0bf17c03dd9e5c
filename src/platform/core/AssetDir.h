#pragma once
// Where the game's data files are, found when the program starts rather than fixed when
// it was built:
//   1. the folder named by LAPLINE_ASSETS, when it is set;
//   2. ../share/lapline beside the program (an installed game: bin/lapline);
//   3. the source tree's assets/, as seen from the build folder the program was built in
//      (kept as a relative path, so a renamed or moved clone still finds its data).
// The first folder that holds the game's car list is taken.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lap {

// The game's data cannot be found or read: the message names the file and where it was
// looked for.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AssetSearch {
    std::string dir;                 // the folder found; empty when none holds the data
    std::vector<std::string> tried;  // every folder looked at, in order
};

// Tells the lookup how the program was started (argv[0]); used where /proc is missing.
void setProgramPath(std::string argv0);
// The folder the running program sits in (no trailing slash); empty if unknown.
std::string programDir();

// The source tree's assets/ as seen from the build folder ("../assets" for a build
// folder inside the clone).
const char* sourceAssetsFromBuild();

// Looks for the data folder with the rules above. `envOverride` stands for LAPLINE_ASSETS
// (null: not set) and `exeDir` for the program's folder.
AssetSearch searchAssetDir(const char* envOverride, const std::string& exeDir);

// The data folder of this run, found once; throws AssetError when there is none.
const std::string& assetDir();
// A file of the data folder: assetPath("circuits/circuit01.json").
std::string assetPath(std::string_view relative);
// Reads a whole data file; throws AssetError naming the file when it cannot be read.
std::string readAssetFile(const std::string& path);

}  // namespace lap
