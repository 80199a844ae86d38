// The area list and the containment test.
#include "tests/zonemap/zonemap_test.h"

namespace {

using zonemap_test::Box;
using zonemap_test::Circle;
using zonemap_test::kGadget;
using zonemap_test::kId;

// One row of the table: an area, a point in the same coordinates, and the expected answer. The
// rows below fill the fields by position, so the two numbers after the area are px and then py.
struct ContainCase {
  ZonemapArea area;
  int px, py;
  bool inside;
};

class Containment : public ::testing::TestWithParam<ContainCase> {};

// Runs once for each row of both suites below. ContainCase has no printer of its own, so the
// message spells out the type and the point that failed.
TEST_P(Containment, MatchesTheRule) {
  const ContainCase& c = GetParam();
  EXPECT_EQ(zonemap::Contains(c.area, c.px, c.py), c.inside)
      << "type " << c.area.type << " at " << c.px << "," << c.py;
}

// A point is inside when x < px < x + width, and likewise for rows, so a box one wide has no
// column left between 10 and 11, and a negative size holds nothing. The last two rows catch a sum
// kept in 32 bits: 2147483640 + 2147483647 would wrap to -9 and lose the point, while -2147483648
// - 1 would wrap to 2147483647 and wrongly take it in.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Containment,
    ::testing::Values(
        // Strict on all four sides: columns 11..14 and rows 11..12 of this box.
        ContainCase{Box(10, 10, 5, 3), 11, 11, true}, ContainCase{Box(10, 10, 5, 3), 14, 12, true},
        ContainCase{Box(10, 10, 5, 3), 10, 11, false},
        ContainCase{Box(10, 10, 5, 3), 15, 12, false},
        ContainCase{Box(10, 10, 5, 3), 11, 10, false},
        ContainCase{Box(10, 10, 5, 3), 11, 13, false},
        ContainCase{Box(10, 10, 1, 5), 10, 11, false}, ContainCase{Box(10, 10, 2, 2), 11, 11, true},
        ContainCase{Box(40, 60, -30, -40), 30, 40, false},
        ContainCase{Box(0, 0, 0, 0), 0, 0, false},
        // Near the 32-bit limits nothing overflows.
        ContainCase{Box(2147483640, 0, 2147483647, 10), 2147483645, 5, true},
        ContainCase{Box(-2147483647 - 1, 0, -1, 10), -2147483647, 5, false}));

// Unlike a box, a circle includes its rim: 3² + 4² = 25 matches 5², while 4² + 4² = 32 is beyond
// it. Radius 0 still holds its centre. Radius -1 must hold nothing, though its square, 1, would
// pass a comparison of squares alone. The last row squares 2147483647, which needs 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Circles, Containment,
    ::testing::Values(ContainCase{Circle(10, 10, 5), 13, 14, true},  // distance exactly 5
                      ContainCase{Circle(10, 10, 5), 15, 10, true},
                      ContainCase{Circle(10, 10, 5), 14, 14, false},  // about 5.66
                      ContainCase{Circle(10, 10, 5), 16, 10, false},
                      ContainCase{Circle(10, 10, 0), 10, 10, true},
                      ContainCase{Circle(10, 10, 0), 11, 10, false},
                      ContainCase{Circle(10, 10, -1), 10, 10, false},
                      ContainCase{Circle(0, 0, 2147483647), -2147483647, 0, true}));

// The point lies well within the 100 x 100 box, so only the type can make the answer false.
TEST(Containment, OtherTypesContainNothing) {
  for (int type : {2, 5, -1}) {
    ZonemapArea area = Box(0, 0, 100, 100);
    area.type = type;
    EXPECT_FALSE(zonemap::Contains(area, 50, 50));
  }
}

// Works on the list directly, without creating any control, since these calls need only the
// records.
class AreaList : public zonemap_test::ZonemapTest {
 protected:
  // Each id is the length of the list just before the record goes in, so on an empty list the ids
  // are 0, 1, 2 and so on. Ids() then tells which records are left and in what order.
  void Add(std::initializer_list<int> gadgets) {
    for (int g : gadgets)
      zonemap::Areas().push_back({.gadget = g, .id = int(zonemap::Areas().size())});
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const ZonemapArea& a : zonemap::Areas()) ids.push_back(a.id);
    return ids;
  }
};

// Ids 2 and 3 are neighbours that must both go: a loop that steps on after removing 2 would pass
// over 3.
TEST_F(AreaList, DeletingAllOfAGadgetSkipsNone) {
  Add({kGadget, 7, kGadget, kGadget, 7});
  zonemap::DeleteAreasOf(kGadget);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 4}));
}

// Callers hold plain pointers to records, so the list must keep the others at their addresses when
// one is removed. In a container that shifts its elements, `third` would no longer point at the
// last record.
TEST_F(AreaList, DeletingByReferenceClosesUpAndKeepsOtherReferences) {
  Add({1, 1, 1});
  ZonemapArea* first = &zonemap::Areas().front();
  ZonemapArea* third = &zonemap::Areas().back();
  EXPECT_EQ(ZonemapGadget_DeleteArea(first), 1);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));
  third->x = 99;  // still the same record
  EXPECT_EQ(zonemap::Areas().back().x, 99);
  // `first` now points at a removed record, so the call has to look for the address in the list
  // and not read through it.
  EXPECT_EQ(ZonemapGadget_DeleteArea(first), 0);  // gone already: nothing happens
  EXPECT_EQ(ZonemapGadget_DeleteArea(nullptr), 0);
  EXPECT_EQ(zonemap::Areas().size(), 2u);
}

TEST_F(AreaList, MovingByReferenceChangesOnlyThePosition) {
  zonemap::Areas().push_back({.gadget = kGadget,
                              .id = kId,
                              .x = 1,
                              .y = 2,
                              .height = 3,
                              .width = 4,
                              .type = kZonemapCircle,
                              .radius = 5});
  // Has the same gadget and id as the first, so a move that searched by those instead of by
  // address could not tell the two apart.
  zonemap::Areas().push_back({.gadget = kGadget, .id = kId, .x = 7, .y = 8});
  ZonemapArea* first = &zonemap::Areas().front();
  EXPECT_EQ(ZonemapGadget_MoveArea(first, -40, 2147483647), 1);
  const ZonemapArea& moved = zonemap::Areas().front();
  EXPECT_EQ(&moved, first);
  EXPECT_EQ(std::vector<int>({moved.gadget, moved.id, moved.x, moved.y, moved.height, moved.width,
                              moved.type, moved.radius}),
            std::vector<int>({kGadget, kId, -40, 2147483647, 3, 4, kZonemapCircle, 5}));
  EXPECT_EQ(zonemap::Areas().back().x, 7);

  // A record that was never in the list: membership must be settled before anything is written to
  // it.
  ZonemapArea stranger{.x = 1};
  EXPECT_EQ(ZonemapGadget_MoveArea(&stranger, 5, 5), 0);  // not in the list: nothing moves
  EXPECT_EQ(ZonemapGadget_MoveArea(nullptr, 5, 5), 0);
  EXPECT_EQ(stranger.x, 1);
}

TEST_F(AreaList, ReadingByIndexFollowsTheListOrder) {
  Add({kGadget, 7, kGadget});
  EXPECT_EQ(ZonemapGadget_AreaByIndex(0), &zonemap::Areas().front());
  EXPECT_EQ(ZonemapGadget_AreaByIndex(1)->gadget, 7);
  EXPECT_EQ(ZonemapGadget_AreaByIndex(2), &zonemap::Areas().back());
  // Covers one past the end, just below zero and both 32-bit limits.
  for (int outside : {3, -1, -2147483647 - 1, 2147483647})
    EXPECT_EQ(ZonemapGadget_AreaByIndex(outside), nullptr) << outside;
  ZonemapGadget_DeleteArea(&zonemap::Areas().front());
  EXPECT_EQ(ZonemapGadget_AreaByIndex(0)->gadget, 7);  // the later ones move down
  // Two records are left, so index 2, valid before the deletion, is now outside.
  EXPECT_EQ(ZonemapGadget_AreaByIndex(2), nullptr);
}

// Takes no gadget, unlike DeleteAreasOf: the records of gadget 7 go as well.
TEST_F(AreaList, ClearingEmptiesTheListOfEveryGadget) {
  Add({kGadget, 7, kGadget});
  ZonemapGadget_ClearAreas();
  EXPECT_TRUE(zonemap::Areas().empty());
}

}  // namespace
