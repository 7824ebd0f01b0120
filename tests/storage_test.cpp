#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <map>

#include "core/game.h"
#include "storage/data_files.h"
#include "storage/value_reader.h"
#include "tests/recording_host.h"
#include "tests/test_support.h"

namespace rirezur2 {
namespace {

using testing::DataFolder;
using testing::RecordingHost;
using testing::Repeat;

// The one-stage normal set: a row of three belly-up pieces among empty squares, corners missing.
const std::string kOneStageSet =
    "1\r\n2\r\n"
    "0,1,1,1,1,0\r\n1,1,1,1,1,1\r\n1,2,2,2,1,1\r\n1,1,1,1,1,1\r\n1,1,1,1,1,1\r\n0,1,1,1,1,0\r\n";

// Two normal stages: stage 1 best 4,6 never cleared; stage 2 cleared in 2 moves, 3 jumps.
const std::string kTwoStageBest = "2\r\n4,6\r\n2,3\r\n";
const std::string kTwoStageMyData =
    "1\r\n99,99,0\r\n" + Repeat("\"\"\r\n", 99) + "2,3,1\r\n\"A-CE\"\r\n\"F-D\"\r\n";

TEST(StageSetFile, ReadsAndWritesTheOneStageExample) {
  KeptData data;
  ASSERT_FALSE(ReadStageSetFile(kOneStageSet, kNormalMode, data));
  EXPECT_EQ(data.NormalStageCount, 1);
  EXPECT_EQ(data.StageLevel(1), 2);
  EXPECT_EQ(data.StageCells(1, 1, 1), CellNone);
  EXPECT_EQ(data.StageCells(1, 2, 3), CellBellyUp);
  EXPECT_EQ(data.StageCells(1, 4, 3), CellBellyUp);
  EXPECT_EQ(data.StageCells(1, 5, 3), CellEmpty);
  EXPECT_EQ(data.StageCells(1, 6, 6), CellNone);
  EXPECT_EQ(FormatStageSetFile(data, kNormalMode), kOneStageSet);
}

TEST(StageSetFile, ValuesSpreadOverLinesReadTheSameAndSaveInTheStandardLayout) {
  const std::string spread =
      "1\r\n2,0,1,1,1,1,0,1,1,1,1,1,1,1,2,2,2,1,1,\r\n1,1,1,1,1,1\r\n1,1,1,1,1,1,0\r\n1\r\n1\r\n 1 "
      ",1,0";
  KeptData data;
  ASSERT_FALSE(ReadStageSetFile(spread, kNormalMode, data));
  EXPECT_EQ(FormatStageSetFile(data, kNormalMode), kOneStageSet);
}

TEST(StageSetFile, VariantSetFillsSlotsFrom201AndAnEmptySetIsOneLine) {
  KeptData data;
  std::string variant = kOneStageSet;
  ASSERT_FALSE(ReadStageSetFile(variant, kVariantMode, data));
  EXPECT_EQ(data.VariantStageCount, 1);
  EXPECT_EQ(data.StageCells(201, 2, 3), CellBellyUp);
  EXPECT_EQ(data.StageCells(1, 2, 3), CellNone);
  EXPECT_EQ(FormatStageSetFile(data, kVariantMode), kOneStageSet);

  KeptData empty;
  ASSERT_FALSE(ReadStageSetFile("0\r\n", kNormalMode, empty));
  EXPECT_EQ(empty.NormalStageCount, 0);
  EXPECT_EQ(FormatStageSetFile(empty, kNormalMode), "0\r\n");
  EXPECT_EQ(FormatBestFile(empty, kNormalMode), "0\r\n");
  empty.NormalClearedCount = 3;
  EXPECT_EQ(FormatMyDataFile(empty, kNormalMode), "3\r\n");
}

TEST(RecordFiles, TwoStageExampleByteForByte) {
  KeptData data;
  data.NormalStageCount = 2;
  data.BestMoves(1) = 4;
  data.BestJumps(1) = 6;
  data.BestMoves(2) = 2;
  data.BestJumps(2) = 3;
  data.NormalClearedCount = 1;
  data.MyMoves(1) = 99;
  data.MyJumps(1) = 99;
  data.MyMoves(2) = 2;
  data.MyJumps(2) = 3;
  data.StageCleared(2) = 1;
  data.MySolution(2, 1) = "A-CE";
  data.MySolution(2, 2) = "F-D";
  // An older, longer solution's tail stays in memory but is not written.
  data.MySolution(2, 3) = "G-H";
  EXPECT_EQ(FormatBestFile(data, kNormalMode), kTwoStageBest);
  const std::string mydata = FormatMyDataFile(data, kNormalMode);
  EXPECT_EQ(mydata, kTwoStageMyData);
  EXPECT_EQ(std::count(mydata.begin(), mydata.end(), '\n'), 104);

  KeptData read;
  ASSERT_FALSE(ReadBestFile(kTwoStageBest, kNormalMode, read));
  ASSERT_FALSE(ReadMyDataFile(kTwoStageMyData, kNormalMode, read));
  EXPECT_EQ(read.MySolution(2, 2), "F-D");
  EXPECT_EQ(read.StageCleared(2), 1);
  EXPECT_EQ(FormatBestFile(read, kNormalMode), kTwoStageBest);
  EXPECT_EQ(FormatMyDataFile(read, kNormalMode), kTwoStageMyData);
}

TEST(RecordFiles, MyDataValuesSpreadOverLinesReadTheSame) {
  KeptData data;
  data.NormalStageCount = 2;
  const std::string spread =
      "1\r\n99\r\n99\r\n0\r\n" + Repeat("\"\",", 98) + "\"\"\r\n2,3\r\n1,\"A-CE\",\"F-D\"";
  ASSERT_FALSE(ReadMyDataFile(spread, kNormalMode, data));
  EXPECT_EQ(FormatMyDataFile(data, kNormalMode), kTwoStageMyData);
}

TEST(LoadData, LoadThenSaveReproducesAllSixFiles) {
  DataFolder folder;
  folder.WriteShipped();
  const auto before = folder.ReadAll();
  KeptData data;
  ASSERT_FALSE(LoadData(data, folder.Path()));
  ASSERT_FALSE(SaveStageSets(data, folder.Path()));
  ASSERT_FALSE(SaveBest(data, folder.Path()));
  ASSERT_FALSE(SaveMyData(data, folder.Path()));
  EXPECT_EQ(folder.ReadAll(), before);
}

TEST(LoadData, TheBestCountOverridesTheStageSetCount) {
  DataFolder folder;
  testing::WriteEmptySets(folder);
  folder.Write("MENDATA1.txt", kOneStageSet);
  // BEST1 with no stages makes the set empty and reads no MYDATA block.
  folder.Write("BEST1.txt", "0\r\n");
  folder.Write("MYDATA1.txt", "0\r\n");
  KeptData fewer;
  ASSERT_FALSE(LoadData(fewer, folder.Path()));
  EXPECT_EQ(fewer.NormalStageCount, 0);
}

// The three files of a set that disagree on its stages: refused at the start, with a message that
// names both files, and nothing is played on stages that no file holds.
TEST(LoadData, RefusesFilesThatDisagreeOnTheStagesNamingBoth) {
  DataFolder folder;
  testing::WriteEmptySets(folder);
  folder.Write("MENDATA1.txt", kOneStageSet);
  // BEST1 claims two stages where MENDATA1 holds one.
  folder.Write("BEST1.txt", kTwoStageBest);
  folder.Write("MYDATA1.txt", kTwoStageMyData);
  KeptData model;
  auto fault = LoadData(model, folder.Path());
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->path, folder.Path() + "BEST1.txt");
  EXPECT_EQ(fault->reason, "面の数 2 が MENDATA1.txt の面の数 1 より多くなっています。");
  fault = LoadData(model, folder.Path(), Language::English);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->reason, "counts 2 stages, but MENDATA1.txt holds 1");

  // MYDATA2 holds the blocks of one stage where BEST2 counts two, as when a second game wrote it
  // after the first had made a stage.
  testing::WriteEmptySets(folder);
  folder.Write("MENDATA2.txt", "2\r\n" + kOneStageSet.substr(3) + kOneStageSet.substr(3));
  folder.Write("BEST2.txt", "2\r\n99,99\r\n99,99\r\n");
  folder.Write("MYDATA2.txt", "0\r\n" + testing::EmptyMyDataBlocks(1));
  fault = LoadData(model, folder.Path());
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->path, folder.Path() + "MYDATA2.txt");
  EXPECT_EQ(fault->reason, "BEST2.txt の面の数は 2 ですが、1 面分の記録しかありません。");
  fault = LoadData(model, folder.Path(), Language::English);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault->reason, "the records of 1 stages only, where BEST2.txt counts 2");
  // A block cut short is a file that ends early, as before.
  folder.Write("MYDATA2.txt", "0\r\n" + testing::EmptyMyDataBlocks(1) + "99,99\r\n");
  fault = LoadData(model, folder.Path());
  ASSERT_TRUE(fault);
  EXPECT_NE(fault->reason.find("途中で終わって"), std::string::npos) << fault->reason;
}

TEST(MyPath, EndsWithExactlyOneSeparator) {
  EXPECT_EQ(MyPath("/opt/rirezur2"), "/opt/rirezur2/");
  EXPECT_EQ(MyPath("/opt/rirezur2/"), "/opt/rirezur2/");
  EXPECT_EQ(MyPath("/"), "/");
}

TEST(ValueReader, NumbersStringsAndSeparators) {
  ValueReader reader(" 12, -7\r\n+3\n\"a b\" ,bare word \r\n\"\"");
  std::int32_t n = 0;
  std::string_view s;
  ASSERT_EQ(reader.ReadNumber(n), ReadStatus::Ok);
  EXPECT_EQ(n, 12);
  ASSERT_EQ(reader.ReadNumber(n), ReadStatus::Ok);
  EXPECT_EQ(n, -7);
  ASSERT_EQ(reader.ReadNumber(n), ReadStatus::Ok);
  EXPECT_EQ(n, 3);
  ASSERT_EQ(reader.ReadString(s), ReadStatus::Ok);
  EXPECT_EQ(s, "a b");
  ASSERT_EQ(reader.ReadString(s), ReadStatus::Ok);
  EXPECT_EQ(s, "bare word");
  ASSERT_EQ(reader.ReadString(s), ReadStatus::Ok);
  EXPECT_EQ(s, "");
  EXPECT_EQ(reader.ReadString(s), ReadStatus::EndOfFile);
}

TEST(ValueReader, AStringWithoutQuotesMayNotHoldOne) {
  for (const char* text : {"A-\"B", "A\"", " x\" ,"}) {
    ValueReader reader(text);
    std::string_view s;
    EXPECT_EQ(reader.ReadString(s), ReadStatus::StrayQuote) << text;
  }
}

TEST(ValueReader, RejectsWhatIsNotA32BitNumber) {
  for (const char* text :
       {"abc", "12abc", "1.5", "2147483648", "-2147483649", "99999999999", ",", "-", "\"5\""}) {
    ValueReader reader(text);
    std::int32_t n = 0;
    EXPECT_EQ(reader.ReadNumber(n), ReadStatus::NotANumber) << text;
  }
  for (const char* text : {"2147483647", "-2147483648"}) {
    ValueReader reader(text);
    std::int32_t n = 0;
    EXPECT_EQ(reader.ReadNumber(n), ReadStatus::Ok) << text;
  }
}

// A MYDATA1 file for a set of `stages` stages whose first stage has a record of `moves` moves.
std::string WithMyMoves(int moves, int stages) {
  return "0\r\n" + std::to_string(moves) + ",1,1\r\n" + Repeat("\"A-B\"\r\n", moves) +
         testing::EmptyMyDataBlocks(stages - 1);
}

// Five empty normal stages and no variant stage, with empty records.
void WriteFiveStageFolder(const DataFolder& folder) {
  testing::WriteEmptySets(folder);
  std::string stages = "5\r\n";
  for (int i = 0; i < 5; ++i) stages += "1\r\n" + Repeat("0,0,0,0,0,0\r\n", 6);
  folder.Write("MENDATA1.txt", stages);
  folder.Write("BEST1.txt", "5\r\n" + Repeat("99,99\r\n", 5));
  folder.Write("MYDATA1.txt", "0\r\n" + testing::EmptyMyDataBlocks(5));
}

// Each fault of a data file: one message box titled with the program's title that names the file
// and says what is wrong; the program ends and no file is written.
struct FaultCase {
  const char* name;
  const char* file;
  std::string bytes;
  const char* reason;  // a part of the message
};

// Puts `bytes` in the file, or, for a name in angle brackets, something else in its place.
void MakeFile(const DataFolder& folder, const std::string& file, const std::string& bytes) {
  const std::filesystem::path path = folder.Path() + file;
  if (bytes.empty() || bytes.front() != '<') {
    folder.Write(file, bytes);
    return;
  }
  std::filesystem::remove(path);
  if (bytes == "<fifo>") {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  } else if (bytes == "<folder>") {
    std::filesystem::create_directory(path);
  } else if (bytes == "<link to /dev/zero>") {
    std::filesystem::create_symlink("/dev/zero", path);
  } else if (bytes == "<link to a data file>") {
    // A file that would read well: the link alone is refused.
    folder.Write("elsewhere.txt", "0\r\n");
    std::filesystem::create_symlink(folder.Path() + "elsewhere.txt", path);
  } else if (bytes == "<larger than any data file>") {
    folder.Write(file, "5\r\n");
    std::filesystem::resize_file(path, kMaxDataFileBytes + 1);  // sparse: takes no room on disk
  } else {
    ASSERT_EQ(bytes, "<missing>");
  }
}

// The regular files among the six, with their bytes.
std::map<std::string, std::string> RegularFiles(const DataFolder& folder) {
  std::map<std::string, std::string> files;
  for (const char* name : kDataFiles) {
    if (std::filesystem::is_regular_file(folder.Path() + name)) files[name] = folder.Read(name);
  }
  return files;
}

class LoadFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LoadFault, ShowsOneMessageNamingTheFileAndEndsWithoutWriting) {
  const FaultCase& c = GetParam();
  DataFolder folder;
  WriteFiveStageFolder(folder);
  MakeFile(folder, c.file, c.bytes);
  const auto before = RegularFiles(folder);

  RecordingHost host;
  DataFolderFiles files(folder.Path());
  Game game(host, files);
  EXPECT_THROW(game.Form1Load(), ProgramEnded);
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].kind, testing::HostEvent::Message);
  EXPECT_EQ(host.events[0].title, "RIREZUR2");
  EXPECT_NE(host.events[0].text.find(folder.Path() + c.file), std::string::npos)
      << host.events[0].text;
  EXPECT_NE(host.events[0].text.find(c.reason), std::string::npos) << host.events[0].text;
  EXPECT_EQ(host.events[1].kind, testing::HostEvent::Quit);
  EXPECT_EQ(host.events[1].exitStatus, 1);
  EXPECT_EQ(RegularFiles(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, LoadFault,
    ::testing::Values(
        FaultCase{"Missing", "BEST2.txt", "<missing>", "開けません"},
        // Opening a pipe would wait for a writer for ever, reading /dev/zero would fill the
        // memory, and so would a file of gigabytes.
        FaultCase{"Pipe", "MYDATA2.txt", "<fifo>", "通常のファイルではありません"},
        FaultCase{"Folder", "MENDATA1.txt", "<folder>", "通常のファイルではありません"},
        // A data file is never read through a link, whatever it links to.
        FaultCase{"LinkToADevice", "BEST1.txt", "<link to /dev/zero>", "シンボリックリンクです"},
        FaultCase{"LinkToARegularFile", "MENDATA2.txt", "<link to a data file>",
                  "シンボリックリンクです"},
        FaultCase{"LargerThanAnyDataFile", "MYDATA1.txt", "<larger than any data file>",
                  "大きすぎます"},
        FaultCase{"EndsEarly", "MENDATA1.txt", "2\r\n1\r\n0,0,0,0,0,0\r\n", "途中で終わって"},
        FaultCase{"EndsInsideAString", "MYDATA1.txt", "0\r\n99,99,0\r\n\"\"\r\n\"",
                  "途中で終わって"},
        FaultCase{"NotANumber", "BEST1.txt", "5\r\n99,99\r\nx,99\r\n", "3 行目に数値でない値"},
        // A string over two lines: the line of what follows counts both.
        FaultCase{"NotANumberAfterAStringOverTwoLines", "MYDATA1.txt",
                  "0\r\n1,1,1\r\n\"A-\nB\"\r\nx,1,1\r\n", "5 行目に数値でない値"},
        FaultCase{"NormalCountAbove200", "MENDATA1.txt", "201\r\n", "0～200"},
        FaultCase{"VariantCountAbove100", "BEST2.txt", "101\r\n", "0～100"},
        FaultCase{"CountBelowZero", "MENDATA2.txt", "-1\r\n", "-1"},
        FaultCase{"CellCodeAbove3", "MENDATA1.txt",
                  "1\r\n1\r\n0,0,0,0,0,0\r\n0,4,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,"
                  "0\r\n0,0,0,0,0,0\r\n",
                  "マスの値 4"},
        FaultCase{"CellCodeBelow0", "MENDATA2.txt",
                  "1\r\n1\r\n-1,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,0,0\r\n0,0,0,0,"
                  "0,0\r\n0,0,0,0,0,0\r\n",
                  "マスの値 -1"},
        FaultCase{"MyMovesAbove100", "MYDATA1.txt", WithMyMoves(101, 5), "手数 101"},
        FaultCase{"TextAfterAString", "MYDATA1.txt", "0\r\n1,1,1\r\n\"A-B\"x\r\n", "余分な文字"},
        // Saved again, such a string would come out as "A-"B", which no longer reads.
        FaultCase{"QuoteInsideABareString", "MYDATA1.txt", "0\r\n1,1,1\r\nA-\"B\r\n",
                  "3 行目の文字列の途中に引用符"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(LoadData, OneHundredMovesIsTheLargestPlayerRecord) {
  DataFolder folder;
  WriteFiveStageFolder(folder);
  folder.Write("MYDATA1.txt", WithMyMoves(100, 5));
  KeptData data;
  ASSERT_FALSE(LoadData(data, folder.Path()));
  EXPECT_EQ(data.MySolution(1, 100), "A-B");
  EXPECT_EQ(FormatMyDataFile(data, kNormalMode), WithMyMoves(100, 5));
}

// A save that cannot be completed (here: the file size limit is hit half way, as on a full disk)
// shows a message naming the file, ends the program and leaves the old file whole.
TEST(SaveFailure, ShowsTheFileEndsAndKeepsTheOldContent) {
  DataFolder folder;
  folder.WriteShipped();
  const auto before = folder.ReadAll();
  RecordingHost host;
  DataFolderFiles files(folder.Path());
  Game game(host, files);
  game.Form1Load();
  host.Clear();

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 16;  // smaller than any MYDATA file
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  bool ended = false;
  try {
    game.SaveMyData();
  } catch (const ProgramEnded&) {
    ended = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(ended);
  ASSERT_EQ(host.Count(testing::HostEvent::Message), 1);
  EXPECT_NE(host.Messages()[0].find(folder.Path() + "MYDATA1.txt"), std::string::npos);
  EXPECT_NE(host.Messages()[0].find("書き込めません"), std::string::npos);
  EXPECT_EQ(folder.ReadAll(), before);
  // Nothing half-written is left beside the files, only the lock that the game holds.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    entries += entry.path().filename() != kLockFileName ? 1 : 0;
  EXPECT_EQ(entries, 6);
}

// One game at a time on a data folder: a second one neither reads nor writes it, even in the same
// process, until the first lets go of its lock.
TEST(DataFolderLock, OneGameAtATimeReadsAndWritesAFolder) {
  DataFolder folder;
  folder.WriteShipped();
  const auto before = folder.ReadAll();
  auto model = std::make_unique<KeptData>();
  auto first = std::make_unique<DataFolderFiles>(folder.Path());
  ASSERT_FALSE(first->LoadData(*model));
  EXPECT_TRUE(folder.Exists(kLockFileName));

  DataFolderFiles second(folder.Path());
  auto other = std::make_unique<KeptData>();
  const auto refused = second.LoadData(*other);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->isFolder);
  EXPECT_EQ(refused->Message(),
            "データフォルダ「" + folder.Path().substr(0, folder.Path().size() - 1) +
                "」\r\n\r\nRIREZUR2 はすでに起動しています（このフォルダの記録を使っています）。");
  EXPECT_EQ(other->NormalStageCount, 0);
  const auto save = second.SaveMyData(*model);
  ASSERT_TRUE(save);
  EXPECT_EQ(save->path, folder.Path() + "MYDATA1.txt");
  EXPECT_NE(save->reason.find("書き込めません（RIREZUR2 はすでに起動しています"), std::string::npos)
      << save->reason;
  EXPECT_EQ(folder.ReadAll(), before);

  first.reset();
  EXPECT_FALSE(folder.Exists(kLockFileName));
  DataFolderFiles third(folder.Path());
  EXPECT_FALSE(third.LoadData(*other));
  EXPECT_FALSE(third.SaveMyData(*other));
}

// A data file that became a link while the game ran: the save names it and writes nothing through
// it, and the file it names keeps its bytes (QSaveFile alone would replace that file).
TEST(SaveFailure, ASaveNeverFollowsALink) {
  DataFolder folder, elsewhere;
  folder.WriteShipped();
  elsewhere.Write("private.txt", "the player's own\n");
  RecordingHost host;
  DataFolderFiles files(folder.Path());
  Game game(host, files);
  game.Form1Load();
  host.Clear();
  std::filesystem::remove(folder.Path() + "MYDATA1.txt");
  std::filesystem::create_symlink(elsewhere.Path() + "private.txt", folder.Path() + "MYDATA1.txt");
  EXPECT_THROW(game.SaveMyData(), ProgramEnded);
  ASSERT_EQ(host.Count(testing::HostEvent::Message), 1);
  EXPECT_NE(host.Messages()[0].find(folder.Path() + "MYDATA1.txt"), std::string::npos);
  EXPECT_NE(host.Messages()[0].find("シンボリックリンクです"), std::string::npos)
      << host.Messages()[0];
  EXPECT_EQ(elsewhere.Read("private.txt"), "the player's own\n");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() + "MYDATA1.txt"));
}

}  // namespace
}  // namespace rirezur2
