#pragma once

#include "base/RefCounted.h"

#include <span>
#include <string_view>

namespace vorn2 {

class BaseWindow;

// A window kind event scripts open by name (window/show, window/new).
struct WindowKind {
    const char* name;
    BaseWindow* (*create)();
};

// Every kind, in the order names are compared.
std::span<const WindowKind> WindowKinds();

// A new window of the kind (exact, case-sensitive name), neither placed nor
// added; null for a kind not listed.
RefPtr<BaseWindow> CreateWindowByKind(std::string_view kind);

} // namespace vorn2
