// Built into the tests only while the race scene's menu controller is not part of the
// game library yet: the exit confirmation reads and sets its flags, nothing more.
#include "screens/PlayMenuManager.h"

namespace lap {

void PlayMenuManager::onStart() {}
void PlayMenuManager::update() {}
void PlayMenuManager::visitRefs(RefRemap&) {}

}  // namespace lap
