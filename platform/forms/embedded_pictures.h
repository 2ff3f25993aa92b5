#pragma once
// The pictures that window definitions name, embedded in the program (":/pictures/NAME").

#include "platform/host/picture.h"

#include <future>
#include <string>

namespace platform::forms {

// The embedded picture of that name, or none.
Picture embedded_picture(const std::string& name);
// The same, decoded on a thread of its own meanwhile.
std::future<Picture> embedded_picture_later(const std::string& name);

} // namespace platform::forms
