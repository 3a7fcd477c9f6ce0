// The files saved whole (settings, chip file, record file) never write through a name that
// another run, or a link left in the folder, could share; the links the operator made stay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "buffer/record_transfer.h"
#include "catalog_type.h"
#include "platform/profile_file.h"
#include "sim/simulated_programmer.h"

namespace fs = std::filesystem;

namespace {

struct Saver {
    const char* what;
    const char* fileName;
    bool (*save)(const std::string& path);
    bool (*readsBack)(const std::string& path);
};

const Saver kSavers[] = {
    {"settings", "station.ini",
     [](const std::string& path) { return platform::WritePrivateProfileString("Settings", "Port Address", "632", path); },
     [](const std::string& path) { return platform::GetPrivateProfileInt("Settings", "Port Address", 0, path) == 632; }},
    {"chip", "part.chip",
     [](const std::string& path) {
         sim::SimulatedProm part;
         part.type = CatalogType("XC1718L");
         part.contents.assign(part.type.sizeBits / 8, 0xA5);
         std::string error;
         return sim::SaveChipFile(path, part, error);
     },
     [](const std::string& path) {
         sim::SimulatedProm part;
         std::string error;
         return sim::LoadChipFile(path, part, error) && part.contents[0] == 0xA5;
     }},
    {"record", "image.mcs",
     [](const std::string& path) {
         const std::vector<uint8_t> data(64, 0x5A);
         return SaveRecordFile(path, data.data(), 64).outcome == SaveOutcome::Saved;
     },
     [](const std::string& path) {
         std::vector<uint8_t> data(64, 0xFF);
         return LoadRecordFile(path, data.data(), 64).count == 64 && data[63] == 0x5A;
     }},
};

void PrintTo(const Saver& saver, std::ostream* out) {
    *out << saver.what;
}

class FileReplacement : public testing::TestWithParam<Saver> {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("file_replacement_" + std::to_string(::getpid()) + "_" + GetParam().what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = (folder / GetParam().fileName).string();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path folder;
    std::string target;
};

TEST_P(FileReplacement, WritesNeitherThroughALinkBesideTheTargetNorThroughAnotherRunsTemporary) {
    ASSERT_TRUE(GetParam().save(target));
    const std::string victim = (folder / "victim").string();
    std::ofstream(victim) << "keep";
    for (const char* suffix : {".tmp", ".new", "~", ".bak"}) {
        fs::create_symlink(victim, target + suffix);
    }
    const std::set<std::string> before = Names();

    ASSERT_TRUE(GetParam().save(target));
    std::ostringstream victimText;
    victimText << std::ifstream(victim).rdbuf();
    EXPECT_EQ(victimText.str(), "keep");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_TRUE(GetParam().readsBack(target));
    EXPECT_EQ(Names(), before) << "a temporary was left behind";

    // Two runs saving at once each finish their own save.
    std::vector<int> failures(2, 0);
    std::vector<std::thread> runs;
    for (int& failed : failures) {
        runs.emplace_back([this, &failed] {
            for (int i = 0; i < 20; ++i) {
                failed += GetParam().save(target) ? 0 : 1;
            }
        });
    }
    for (std::thread& run : runs) {
        run.join();
    }
    EXPECT_EQ(failures, std::vector<int>(2, 0));
    EXPECT_TRUE(GetParam().readsBack(target));
    EXPECT_EQ(Names(), before);
}

TEST_P(FileReplacement, ReplacesTheFileALinkNamesAndKeepsHardLinksTogether) {
    fs::create_directories(folder / "elsewhere");
    const fs::path linked = folder / "elsewhere" / GetParam().fileName;
    std::ofstream(linked) << "old";
    fs::create_symlink(linked, target);
    ASSERT_TRUE(GetParam().save(target));
    ASSERT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(fs::read_symlink(target), linked);
    EXPECT_TRUE(GetParam().readsBack(linked.string()));
    EXPECT_EQ(Names(), std::set<std::string>({"elsewhere", GetParam().fileName}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "elsewhere"), fs::directory_iterator()), 1)
        << "a temporary was left behind";

    fs::remove(target);
    fs::create_hard_link(linked, target);
    ASSERT_TRUE(GetParam().save(target));
    EXPECT_EQ(fs::hard_link_count(target), 2u);
    EXPECT_TRUE(GetParam().readsBack(linked.string()));
}

INSTANTIATE_TEST_SUITE_P(Savers, FileReplacement, testing::ValuesIn(kSavers),
                         [](const testing::TestParamInfo<Saver>& info) { return std::string(info.param.what); });

}  // namespace
