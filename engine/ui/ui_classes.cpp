// Registration of the widget classes.
#include "engine/ui/ui_classes.h"

#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace td {

// Adds the widget classes to the global registry, each type paired with the name it is registered
// under. The two are spelled alike here; a further widget class needs a line of its own.
void register_ui_classes() {
    auto& r = ClassRegistry::global();
    r.add<RectTransform>("RectTransform");
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Slider>("Slider");
    r.add<Button>("Button");
    r.add<ScrollView>("ScrollView");
    r.add<CanvasSort>("CanvasSort");
}

}  // namespace td
