/*
 * Checks two constant tables that describe a picture as rectangles with fractional edges and
 * packed colours. kTables pairs each table with its expected number of rows and a separately typed
 * list of patches, and every test but the last loops over it. Walk cuts a table at its terminating
 * zero row, and TenThousandths turns edges into integers, so that the tiling test can compare them
 * exactly. Some checks name rows by index, so reordering a table breaks them even when the picture
 * stays the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "BarsLayouts.h"
#include "BarsPatches.h"

namespace {

using videotest::BarsPatch;

// The layout is held by reference. The rectangle count is stated by hand, not taken from the
// table, so a lost or extra row is noticed.
struct Table {
    const char* name;
    const BarsLayout& layout;
    std::size_t rectangles;
    std::span<const BarsPatch> patches;
};

const Table kTables[] = {
    {"BarsLayout8Bit", BarsLayout8Bit, 22, videotest::kPatches8Bit},
    {"BarsLayoutFloat", BarsLayoutFloat, 29, videotest::kPatchesFloat},
};

std::vector<BarRect> Walk(const BarsLayout& layout) {
    std::vector<BarRect> rows;
    for (const BarRect& row : layout) {
        // A drawn rectangle has its bottom below its top, so a bottom of 0 can only mark the end.
        // Without such a row the walk ends with the table.
        if (row.bottom == 0.0) break;
        rows.push_back(row);
    }
    return rows;
}

// An edge in ten-thousandths, after checking that it is exactly the double
// nearest to a four-place decimal.
int64_t TenThousandths(double edge) {
    // 0.1428 becomes 1428, and 1428 / 10000.0 gives back the same double. The fraction 1/7 would
    // round to 1429 and come back as 0.1429, which differs and fails.
    const auto units = static_cast<int64_t>(std::llround(edge * 10000.0));
    EXPECT_EQ(static_cast<double>(units) / 10000.0, edge) << edge << " is no four-place decimal";
    return units;
}

TEST(BarsLayouts, HoldTheirRectanglesThenOnlyZeroRows) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.layout.size(), 44u);
        EXPECT_EQ(Walk(table.layout).size(), table.rectangles);
        // The rows behind the last rectangle must be zero in every field, not just in the bottom
        // edge that ends the walk.
        for (std::size_t i = table.rectangles; i < table.layout.size(); ++i) {
            const BarRect& row = table.layout[i];
            EXPECT_TRUE(row.left == 0.0 && row.top == 0.0 && row.right == 0.0 &&
                        row.bottom == 0.0 && row.color == 0)
                << "row " << i;
        }
    }
}

// Every row against the patch it should draw, typed apart from the table.
TEST(BarsLayouts, EachRowIsItsPatch) {
    for (const Table& table : kTables) {
        // Fatal, because the loop below uses one index for both the patches and the rows.
        ASSERT_EQ(table.patches.size(), table.rectangles) << table.name;
        for (std::size_t i = 0; i < table.patches.size(); ++i) {
            const BarsPatch& patch = table.patches[i];
            const BarRect& row = table.layout[i];
            SCOPED_TRACE(testing::Message()
                         << "patch \"" << patch.patch << "\", row " << i << " of " << table.name);
            EXPECT_EQ(row.left, patch.left);
            EXPECT_EQ(row.top, patch.top);
            EXPECT_EQ(row.right, patch.right);
            EXPECT_EQ(row.bottom, patch.bottom);
            // The ramp has a marker in place of a colour, so there are no components to compare.
            if (patch.fill == videotest::kRamp) {
                EXPECT_EQ(row.color, kRampColor);
                continue;
            }
            // A colour packs alpha, Y, Cb and Cr from the top byte down: 0xFF3A9C61 holds alpha
            // 255, Y 58, Cb 156 and Cr 97. The shift binds tighter than the mask, so no
            // parentheses are needed.
            EXPECT_EQ(row.color >> 24, static_cast<uint32_t>(patch.alpha)) << "alpha";
            EXPECT_EQ(row.color >> 16 & 0xFF, static_cast<uint32_t>(patch.y)) << "Y";
            EXPECT_EQ(row.color >> 8 & 0xFF, static_cast<uint32_t>(patch.cb)) << "Cb";
            EXPECT_EQ(row.color & 0xFF, static_cast<uint32_t>(patch.cr)) << "Cr";
        }
    }
}

TEST(BarsLayouts, EdgesAreFourPlaceDecimalsNotTheFractionsTheyApproach) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        for (const BarRect& row : Walk(table.layout)) {
            for (double edge : {row.left, row.top, row.right, row.bottom}) TenThousandths(edge);
        }
    }
    // The nearest four-place value to 1/7 would be 0.1429, so these literals must not be replaced
    // by computed fractions.
    EXPECT_EQ(BarsLayout8Bit[0].right, 0.1428);
    EXPECT_EQ(BarsLayout8Bit[0].bottom, 0.66);
    EXPECT_EQ(BarsLayoutFloat[0].bottom, 0.5833);
    EXPECT_EQ(BarsLayoutFloat[9].bottom, 0.6667);
}

// Cut the unit square at every edge of the table; each cell must lie in exactly
// one rectangle.
TEST(BarsLayouts, TileTheUnitSquareWithoutOverlaps) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        const std::vector<BarRect> rows = Walk(table.layout);
        // Both sets start with the borders of the square, so a strip left empty along a border
        // still forms cells and is found uncovered.
        std::set<int64_t> xs = {0, 10000};
        std::set<int64_t> ys = {0, 10000};
        for (const BarRect& row : rows) {
            EXPECT_LT(row.left, row.right);
            EXPECT_LT(row.top, row.bottom);
            xs.insert({TenThousandths(row.left), TenThousandths(row.right)});
            ys.insert({TenThousandths(row.top), TenThousandths(row.bottom)});
        }
        // As 0 and 10000 are already in the sets, these checks fail only when an edge lies outside
        // the unit square.
        ASSERT_EQ(*xs.begin(), 0);
        ASSERT_EQ(*xs.rbegin(), 10000);
        ASSERT_EQ(*ys.begin(), 0);
        ASSERT_EQ(*ys.rbegin(), 10000);
        // Neighbouring edges bound a cell, and no rectangle edge runs through its inside. Testing
        // the cell's top-left corner therefore decides for the whole cell.
        for (auto y = ys.begin(); std::next(y) != ys.end(); ++y) {
            for (auto x = xs.begin(); std::next(x) != xs.end(); ++x) {
                int covering = 0;
                for (const BarRect& row : rows) {
                    // Left and top edges count as inside, right and bottom edges do not, so a
                    // shared edge belongs to one rectangle only. A sum of 0 means a gap and 2 or
                    // more an overlap.
                    covering += TenThousandths(row.left) <= *x && *x < TenThousandths(row.right) &&
                                TenThousandths(row.top) <= *y && *y < TenThousandths(row.bottom);
                }
                EXPECT_EQ(covering, 1) << "cell at " << *x << ", " << *y << " (1/10000)";
            }
        }
    }
}

TEST(BarsLayouts, ColoursAreOpaqueAndOnlyTheFloatTableHasTheRamp) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        // The ramp's row is included, so its marker must have 0xFF in the top byte as well.
        for (const BarRect& row : Walk(table.layout)) EXPECT_EQ(row.color >> 24, 0xFFu);
    }
    for (const BarRect& row : Walk(BarsLayout8Bit)) EXPECT_NE(row.color, kRampColor);

    const std::vector<BarRect> rows = Walk(BarsLayoutFloat);
    const auto ramps = std::count_if(rows.begin(), rows.end(),
                                     [](const BarRect& row) { return row.color == kRampColor; });
    EXPECT_EQ(ramps, 1);
    EXPECT_EQ(BarsLayoutFloat[15].color, kRampColor);
}

// The two -I patches, and the bottom-row edge one ten-thousandth off the bars'.
TEST(BarsLayouts, KeepTheirDeliberateOddities) {
    EXPECT_EQ(BarsLayout8Bit[14].color, 0xFF3A9C61u);
    // Differs from the 8-bit patch above by one in the Cr byte, so the two must not be merged into
    // one constant.
    EXPECT_EQ(BarsLayoutFloat[10].color, 0xFF3A9C62u);
    EXPECT_EQ(BarsLayout8Bit[4].right, 0.7143);
    // The right edge of row 17 and the left edge of row 18 must move together; changing one alone
    // would open a gap or an overlap in the tiling.
    EXPECT_EQ(BarsLayout8Bit[17].right, 0.7144);
    EXPECT_EQ(BarsLayout8Bit[18].left, 0.7144);
}

}  // namespace
