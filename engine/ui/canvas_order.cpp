// The canvas's back-to-front order.
#include "engine/ui/canvas_order.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"

namespace td {

// Flattens the world's object tree into one back-to-front list: the active top-level objects are
// gathered and sorted, then each one's tree is walked with an explicit stack. A sort order is read
// from top-level objects only, so on a child it would be ignored, hence the error here. The lists
// are members reused by each build, so the returned reference shows the latest build.
void Canvas::validate_scene_data() {
    if (object().parent())
        throw SceneError(object().path() +
                         ": Canvas: a Canvas sorts a whole canvas and belongs on a top-level object");
}

const std::vector<CanvasEntry>& CanvasOrder::build(const World& world) {
    roots_.clear();
    entries_.clear();
    std::uint32_t index = 0;
    for (SceneObject* root : world.roots()) {
        const std::uint32_t at = index++;
        if (!root || !root->active_in_hierarchy()) continue;
        const Canvas* canvas = root->get_component<Canvas>();
        roots_.push_back({canvas ? canvas->sort_order : 0, at, root});
    }
    // std::sort may reorder equal elements, so the index breaks ties and keeps scene order.
    std::sort(roots_.begin(), roots_.end(), [](const Root& a, const Root& b) {
        return a.sort_order != b.sort_order ? a.sort_order < b.sort_order : a.index < b.index;
    });
    for (const Root& root : roots_) {
        stack_.clear();
        stack_.push_back({root.object, 0});
        while (!stack_.empty()) {
            const CanvasEntry e = stack_.back();
            stack_.pop_back();
            entries_.push_back(e);
            const auto& children = e.object->children();
            // Pushed last to first, so the first child is popped next and its whole subtree is
            // listed before its sibling.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (*it && (*it)->active_in_hierarchy()) stack_.push_back({*it, e.depth + 1});
        }
    }
    return entries_;
}

}  // namespace td
