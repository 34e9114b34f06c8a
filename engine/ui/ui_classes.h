// The widget classes this module registers under their scene names: RectTransform, Text, Image,
// Slider, Button, ScrollView.
#pragma once

namespace td {

void register_ui_classes();

}  // namespace td
