// Every mission must look like its own place: each is rendered at its start, offscreen, and no two
// frames may be too alike. The distance of two frames is the mean absolute difference of their
// channels (0 to 255) over a frame scaled down to 40 x 22 blocks, so that the sky, the light, the
// land and the runway count, not a pixel of an edge.
#include <array>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "apps/touchdown/shot.h"
#include "frontend_fixture.h"

namespace {

constexpr int kWidth = 320, kHeight = 180, kBlock = 8;
constexpr int kFirstMission = 2, kMissions = 21;  // scenes 2 to 22
// Frames closer than this are copies of one place. Measured on the missions before they had
// settings of their own (one runway, fence, ground and sky for all): 87 of the 210 pairs below
// 5, 57 of them below 0.5 and none above 2.4 (the rest differ by a patch of sea or the aircraft
// a sea start shows). With their settings the closest pair (missions 1 and 7: plain daylight over
// green ground, and a hazy city midday) measures about 13 and the median pair 55. The threshold lies
// between the two, twice the farthest of the copies.
constexpr double kLeastDistance = 5.0;

using Thumb = std::vector<double>;

Thumb thumbnail(const td::frontend::Image& image) {
    const int bw = image.width / kBlock, bh = image.height / kBlock;
    Thumb t(static_cast<std::size_t>(bw * bh * 3), 0.0);
    for (int y = 0; y < bh * kBlock; ++y)
        for (int x = 0; x < bw * kBlock; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            const auto i = static_cast<std::size_t>(((y / kBlock) * bw + x / kBlock) * 3);
            for (int c = 0; c < 3; ++c) t[i + static_cast<std::size_t>(c)] += p[c] / double(kBlock * kBlock);
        }
    return t;
}

double distance(const Thumb& a, const Thumb& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

TEST(MissionLooks, NoTwoMissionsLookAlikeAtTheirStart) {
    std::vector<Thumb> thumbs;
    for (int m = 0; m < kMissions; ++m) {
        fe_test::TempDir dir;
        auto engine = fe_test::engine_on(dir.path());
        touchdown::ShotConfig shot;
        shot.scene = std::to_string(kFirstMission + m);
        shot.frames = 30;
        std::ostringstream out, err;
        ASSERT_EQ(touchdown::prepare_shot(*engine, shot, out, err), 0) << err.str();
        thumbs.push_back(thumbnail(touchdown::render_offscreen(*engine, kWidth, kHeight)));
    }
    double closest = 1e9;
    int pair[2] = {0, 0};
    std::ostringstream alike;
    for (int a = 0; a < kMissions; ++a)
        for (int b = a + 1; b < kMissions; ++b) {
            const double d =
                distance(thumbs[static_cast<std::size_t>(a)], thumbs[static_cast<std::size_t>(b)]);
            if (d < closest) closest = d, pair[0] = a + 1, pair[1] = b + 1;
            if (d < kLeastDistance) alike << " missions " << a + 1 << " and " << b + 1 << " (" << d << ")";
        }
    EXPECT_TRUE(alike.str().empty()) << "frames too alike at the start:" << alike.str();
    RecordProperty("closest_pair", std::to_string(pair[0]) + "-" + std::to_string(pair[1]));
    RecordProperty("closest_distance", std::to_string(closest));
    std::printf("closest missions at the start: %d and %d, distance %.2f\n", pair[0], pair[1], closest);
}

}  // namespace
