// A character on a tool-made room: dropped onto a tile floor, walked right
// into a wall, then jumped onto a ledge that reaches to the wall, driven by
// its AI's move and jump attempts through the game's actor at the fixed
// step. Its position and velocity after every step are compared with the
// expected table in tests/fixtures/scenario/walk_wall_ledge.txt.
//
// The table is made again from a run (after a deliberate change of the
// physics) with PALOVEX_WRITE_FIXTURES=1 in the environment; read the new
// table before committing it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZTickManager.h"
#include "world/TileWorld.h"

namespace
{
struct Row
{
    u32 step;
    f32 x, y, vx, vy;
};

const char* const kTable = "scenario/walk_wall_ledge.txt";

std::vector<Row> ReadTable(const std::string& path)
{
    std::vector<Row> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Row row;
        if (fields >> row.step >> row.x >> row.y >> row.vx >> row.vy)
            rows.push_back(row);
    }
    return rows;
}

void WriteTable(const std::string& path, const std::vector<Row>& rows)
{
    FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr) << path;
    std::fprintf(out, "# The walker of tests/fixtures/characters/Walker.zdd.xml after each fixed step\n"
                      "# of 1/60 s (see tests/world/CharacterScenarioTest.cpp): position and velocity,\n"
                      "# y growing downward.\n"
                      "# step x y vx vy\n");
    for (const Row& r : rows)
        std::fprintf(out, "%u %.4f %.4f %.4f %.4f\n", r.step, r.x, r.y, r.vx, r.vy);
    std::fclose(out);
}

class CharacterScenarioTest : public TileWorld
{
};
} // namespace

TEST_F(CharacterScenarioTest, DroppedWalkedIntoAWallAndJumpedOntoALedge)
{
    // Floor at row 20 (top y 160); a wall of tile column 16 (x 128) four
    // tiles high; a ledge at row 18 (top y 144) over tiles 13 to 15, up to
    // the wall.
    std::vector<std::string> rows(21);
    rows[16] = std::string(16, '.') + "#";
    rows[17] = std::string(16, '.') + "#";
    rows[18] = std::string(13, '.') + "===#";
    rows[19] = std::string(16, '.') + "#";
    rows[20] = std::string(32, '#');
    LoadRoom(rows);

    Define("Walker.zdd", (std::string(R"(<E><Class Name="OstrelEntity"/><AI/>)") +
                          FixtureText("characters/Walker.zdd.xml").substr(
                              FixtureText("characters/Walker.zdd.xml").find("<E>") + 3))
                             .c_str());
    OstrelEntity* walker = Make<OstrelEntity>("Walker.zdd");
    ASSERT_NE(walker, nullptr);
    ZSpatialComponent* spatial = Spatial(walker);
    spatial->Current.Position = ZVector3(80, 120, 0);
    spatial->ResetTransformHistory();
    ZAIComponent* ai = walker->GetComponent<ZAIComponent>();

    // Steps 0-29 fall and settle; 30-129 walk right; 130 jumps, still
    // pushing right; 131-189 push right.
    std::vector<Row> rows_;
    for (u32 step = 0; step < 190; ++step)
    {
        const ZVector3 move = step < 30 ? ZVector3() : ZVector3(1, 0, 0);
        ai->SetMoveAttempt(move, step == 130);
        ZTickManager::GetInstance()->RunPhase(ZTickable::kPhaseFixed, kStep);
        host.gameTime += kStep;
        const ZSpatialState& s = spatial->Current;
        rows_.push_back({step, s.Position.x, s.Position.y, s.Velocity.x, s.Velocity.y});
    }

    // Where it ends: on the ledge against the wall, at rest.
    EXPECT_NEAR(spatial->Current.Position.x, 128 - 4 - 0.015f, 1e-3f);
    EXPECT_NEAR(spatial->Current.Position.y, 144 - 8.015f, 1e-3f);
    EXPECT_TRUE(Physics(walker)->OnGround);
    EXPECT_EQ(Count(walker, "Landings"), 2);
    EXPECT_GT(Count(walker, "WallHits"), 0);

    const std::string path = std::string(PALOVEX_FIXTURES_DIR) + "/" + kTable;
    const char* write = std::getenv("PALOVEX_WRITE_FIXTURES");
    if (write && std::string(write) == "1")
    {
        WriteTable(path, rows_);
        GTEST_SKIP() << "wrote " << path;
    }
    const std::vector<Row> expected = ReadTable(path);
    ASSERT_EQ(expected.size(), rows_.size()) << path;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const Row& e = expected[i];
        const Row& a = rows_[i];
        SCOPED_TRACE(e.step);
        ASSERT_EQ(a.step, e.step);
        EXPECT_NEAR(a.x, e.x, 1e-3f);
        EXPECT_NEAR(a.y, e.y, 1e-3f);
        EXPECT_NEAR(a.vx, e.vx, 1e-3f);
        EXPECT_NEAR(a.vy, e.vy, 1e-3f);
    }
}
