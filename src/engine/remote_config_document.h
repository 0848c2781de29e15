#pragma once
// A remote-configuration document as both clients keep it (the desktop's libcurl one and the
// browser's fetch one), with the one set of rules that reads a value as a flag or a number, so
// a document means the same on every platform.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/remote_config.h"

namespace hh {

using RemoteConfigDocument = std::map<std::string, nlohmann::json, std::less<>>;

// The document's top-level keys; nothing, with `reason` set, when it is not a JSON object.
std::optional<RemoteConfigDocument> parseRemoteConfigDocument(std::string_view text,
                                                              std::string& reason);

// true/false, 1/0 and their strings are flags; finite numbers and strings that are wholly a
// decimal number are numbers. Anything else, and a missing key, reads as no value.
RemoteValue<bool> remoteBool(const RemoteConfigDocument& doc, std::string_view key);
RemoteValue<double> remoteDouble(const RemoteConfigDocument& doc, std::string_view key);

}  // namespace hh
