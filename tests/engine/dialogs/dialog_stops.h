#pragma once
// The stops of a tour of the module's dialogs: each dialog once, the burn dialog with its
// settings shown for a data project (with the Other page) and for ISO 9660 with UDF (with the
// UDF page), the disc-title dialog once its matches are listed.
#include <gtest/gtest.h>

#include <QPushButton>
#include <vector>

#include "dialog_tour.h"
#include "vxdata.h"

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
  auto project = [](int32_t type) {
    return [type] { EXPECT_EQ(CreateProject(type, -1), VX_OK) << type; };
  };
  const auto any = [](QDialog*) { return true; };
  return {
      {"burn", burn, any, project(VX_PROJECT_DATA)},
      {"burn-iso-udf", burn, any, project(VX_PROJECT_ISO_UDF)},
      {"erase", request(VX_DIALOG_ERASE)},
      {"multi-device", request(VX_DIALOG_MULTI_DEVICE)},
      {"tags", tags,
       [](QDialog* dialog) {
         auto* take = dialog->findChild<QPushButton*>("take");
         return take && take->isEnabled();
       }},
  };
}

// The pages of the burn dialog's settings, by the names of their widgets; a tour names each
// picture of a page "STOP-PAGE".
inline const QStringList kBurnPages{"medium", "burning", "general", "other", "udf"};

}  // namespace dialogtour
