#pragma once

#include "graphics/D3DObject.h"
#include "graphics/Display.h"
#include "platform/gfx/null/NullGfx.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace vorn2::tests {

// Message boxes collected instead of shown, while the object lives.
class MessageBoxCatcher {
public:
    MessageBoxCatcher()
    {
        SetMessageBoxHandler([this](const std::string& text, const std::string& caption, MessageBoxIcon) {
            boxes.push_back(caption + "|" + text);
        });
    }
    ~MessageBoxCatcher() { SetMessageBoxHandler(nullptr); }
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    std::vector<std::string> boxes;
};

// Points a D3DObject at a null system the test keeps a view of.
inline NullGfxSystem* UseNullSystem(D3DObject& d3d)
{
    auto system = std::make_unique<NullGfxSystem>();
    NullGfxSystem* raw = system.get();
    auto holder = std::make_shared<std::unique_ptr<NullGfxSystem>>(std::move(system));
    d3d.SetFactory([holder]() -> std::unique_ptr<GfxSystem> { return std::move(*holder); });
    return raw;
}

} // namespace vorn2::tests
