#include "browse_box.h"
#include "common_dialog.h"
#include "container_units.h"
#include "list_unit.h"
#include "picture_units.h"
#include "text_units.h"

namespace tk {

UnitWidget* CreateUnit(const std::string& kind, QWidget* parent) {
  if (kind == "WindowEx") return new WindowSkin(parent);
  if (kind == "ButtonEx") return new PictureButton(parent, false);
  if (kind == "SuperbuttonEx") return new PictureButton(parent, true);
  if (kind == "LabelEx") return new Label(parent);
  if (kind == "Label") {  // the runtime's own label
    auto* label = new Label(parent);
    label->hide();
    return label;
  }
  if (kind == "PictureEx") return new PictureBox(parent);
  if (kind == "EditboxEx") return new EditBox(parent);
  if (kind == "ComboboxEx") return new ComboBox(parent);
  if (kind == "MinutesboxEx") return new GroupBox(parent);
  if (kind == "SelectthefolderEx") return new PageControl(parent);
  if (kind == "SuperlistboxEx") return new ListBox(parent);
  if (kind == "Timer") return new TimerUnit(parent);
  if (kind == "BrowseboxEx") return new BrowseBox(parent);
  if (kind == "CommonDialog") return new CommonDialog(parent);
  return nullptr;
}

}  // namespace tk
