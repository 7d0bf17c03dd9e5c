#pragma once
// The settings file: "key = value" lines, '#' starts a comment. Keys:
//   promo-url           address of the remote promotion document
//   http-timeout-ms     time limit of each promotion request (default 5000)
//   ad-app-id, ad-banner-id, ad-interstitial-id   the ad network identifiers
//   key-throttle, key-brake, key-left, key-right, key-rescue, key-pause, key-camera
//                       the keyboard keys of each, by name: key-throttle = I, Up
// Default place: $XDG_CONFIG_HOME/lapline/config (else ~/.config/lapline/config).
#include <string>

#include "platform/input/KeyBindings.h"

namespace lap {

struct Config {
    std::string promoUrl;
    long httpTimeoutMs = 5000;
    std::string adAppId, adBannerId, adInterstitialId;  // empty: the built-in values
    KeyBindings keys;
};

std::string defaultConfigPath();
// Reads `path`. A missing file is no error (all defaults); a line that cannot be used
// is reported in `warnings` (one line each, with its line number) and skipped.
Config loadConfig(const std::string& path, std::string& warnings);
// Why a settings file named on the command line cannot be used (missing, a folder,
// unreadable); empty when it can be read.
std::string unreadableConfig(const std::string& path);

}  // namespace lap
