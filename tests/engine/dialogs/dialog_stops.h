#pragma once
// The stops of a tour of the module's dialogs: each dialog once, the burn dialog with its
// settings shown, the disc-title dialog once its matches are listed.
#include <QPushButton>
#include <vector>

#include "dialog_tour.h"

namespace dialogtour {

inline std::vector<Stop> EveryDialog() {
  auto request = [](int32_t kind) {
    VxDialogRequest r{};
    r.kind = kind;
    return r;
  };
  VxDialogRequest burn = request(VX_DIALOG_BURN);
  burn.showSettings = 1;
  burn.allowSettings = 1;
  VxDialogRequest tags = request(VX_DIALOG_TAGS_FROM_NETWORK);
  tags.deviceIndex = -1;
  return {
      {"burn", burn},
      {"erase", request(VX_DIALOG_ERASE)},
      {"multi-device", request(VX_DIALOG_MULTI_DEVICE)},
      {"tags", tags,
       [](QDialog* dialog) {
         auto* take = dialog->findChild<QPushButton*>("take");
         return take && take->isEnabled();
       }},
  };
}

// The pages of the burn dialog's settings, by the names of their widgets.
inline const QStringList kBurnPages{"medium", "burning", "general", "other", "udf"};

}  // namespace dialogtour
