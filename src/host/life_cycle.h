// How far the library has come, for the exports that depend on it.
#pragma once

namespace qvl {

// qvl_isdn_init has been called. It stays so after qvl_isdn_free.
bool stackIsStarted();

// The five layer tasks have been set up. It stays so after qvl_isdn_free.
bool stackIsReady();

// qvl_isdn_free has begun to take the tasks away.
bool stackIsFreed();

}  // namespace qvl
