// Code lines pasted into a program exactly as the editor writes them compile there and add
// their areas.
#include "app/code_lines.h"
#include "tests/app/app_test.h"
// Last: from here on a ZonemapGadget_AddArea call ends itself.
#include "zonemap/pasted_lines.h"

namespace {

constexpr int kPicture = editor::kPictureControl;

// The editor's lines for a box, a circle and a box dragged up and to the left, with the gadget
// name kPicture and the area ID kDoor, pasted below between a program's own statements.
const char* const kLines[] = {
    "ZonemapGadget_AddArea(kPicture,kDoor,10,20,30,40)",
    "ZonemapGadget_AddArea(kPicture,kDoor,100,50,0,0,1,25)",
    "ZonemapGadget_AddArea(kPicture,kDoor,40,60,-30,-40)",
};

void AddPastedAreas() {
  constexpr int kDoor = 5;
  // clang-format off
ZonemapGadget_AddArea(kPicture,kDoor,10,20,30,40)
ZonemapGadget_AddArea(kPicture,kDoor,100,50,0,0,1,25)
ZonemapGadget_AddArea(kPicture,kDoor,40,60,-30,-40)
  // clang-format on
}

class PastedLines : public app_test::EditorTest {};

TEST(PastedLineText, IsTheEditors) {
  const ZonemapArea areas[] = {
      {.x = 10, .y = 20, .height = 40, .width = 30, .type = kZonemapBox},
      {.x = 100, .y = 50, .type = kZonemapCircle, .radius = 25},
      {.x = 40, .y = 60, .height = -40, .width = -30, .type = kZonemapBox},
  };
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(editor::CodeLine_Build("kPicture", "kDoor", areas[i]), kLines[i]);
}

TEST_F(PastedLines, AddTheirAreasAsStatements) {
  ShowPicture();
  AddPastedAreas();
  struct Expected {
    std::int32_t x, y, width, height, type, radius;
  };
  // The six-argument box line gives a box of the default radius.
  const Expected expected[] = {{10, 20, 30, 40, kZonemapBox, kZonemapDefaultRadius},
                               {100, 50, 0, 0, kZonemapCircle, 25},
                               {40, 60, -30, -40, kZonemapBox, kZonemapDefaultRadius}};
  for (int i = 0; i < 3; ++i) {
    const ZonemapArea* a = ZonemapGadget_AreaByIndex(i);
    ASSERT_NE(a, nullptr) << i;
    const Expected& e = expected[i];
    EXPECT_EQ(
        std::vector<int>({a->gadget, a->id, a->x, a->y, a->width, a->height, a->type, a->radius}),
        std::vector<int>({kPicture, 5, e.x, e.y, e.width, e.height, e.type, e.radius}))
        << i;
  }
  EXPECT_EQ(ZonemapGadget_AreaByIndex(3), nullptr);
}

TEST_F(PastedLines, CallInParenthesesGivesTheResult) {
  ShowPicture();
  EXPECT_EQ((ZonemapGadget_AddArea)(kPicture, 5, 1, 2, 3, 4), 1);
  EXPECT_EQ((ZonemapGadget_AddArea)(kPicture + 1, 5, 1, 2, 3, 4), 0);  // no such control
  // A line that already ends in a semicolon is an empty statement more.
  ZonemapGadget_AddArea(kPicture, 5, 1, 2, 3, 4);
  EXPECT_NE(ZonemapGadget_AreaByIndex(1), nullptr);
}

}  // namespace
