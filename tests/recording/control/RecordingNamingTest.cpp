// The naming of recordings over a fake file system, clock and dialogs.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "recording/control/RecordingNaming.h"

namespace brennot::recording {
namespace {

// Stands in for the whole world around the namer: a test sets the input fields, runs a
// RecordingNamer over the port, then reads back what the namer stored through the setters. The
// queries answer from plain fields, so no disk, clock or window is touched and a run is
// repeatable. File existence is membership in a set of paths, dialogs answer at once from prepared
// values, and boxes, log lines and dialog texts are kept in call order for the checks. State lasts
// as long as the port, so a second call on one port sees the results of the first.
struct FakePort : NamingPort {
    std::set<std::string> files;  // existing paths
    std::vector<std::string> boxes, lines, dialogs;
    std::map<int, RecordingFileNames> names;
    std::map<int, SessionPlan> sessions;
    // Eight entries to match SourceCount(); IsEnabled indexes without a bounds check, so a source
    // number must stay within 0 to 7.
    std::vector<bool> enabled = std::vector<bool>(8, false);
    // 1 takes the camera path and 2 the played-file path, where dialog titles say "File" instead
    // of "Camera".
    int config = 1;
    bool armed = false;
    // Index of the last session, counted from zero. The next session number is this plus two: -1
    // gives session 1, and 4 gives session 6 with 5 stored on success.
    int k = -1;
    bool descriptors = false;
    bool commentOption = false;
    /// The values dialogs' answers in turn (true OK); none left: OK.
    std::vector<bool> valueAnswers;
    /// The file-name dialog's answer: empty keeps the proposal, "-" cancels.
    std::string typed;
    std::string header, threeD;
    // Kept apart from `names` so a test can tell a server's final names from the names handed to
    // the recorders.
    std::map<int, RecordingFileNames> finals;

    // Compares the full path text exactly, including case, so a file put in the set must be
    // spelled just as the namer will build it.
    bool Exists(const std::filesystem::path& p) const override { return files.count(p.string()) > 0; }
    // The fixed date is what produces the 20260307 prefix in the numbered names below.
    LocalTime Now() const override { return {2026, 3, 7, 6, 10, 20, 30}; }
    void ShowBox(const std::string& t) override { boxes.push_back(t); }
    void Log(const char* code, const std::string& t) override { lines.push_back(std::string(code) + " " + t); }
    // `typed` is not used up by a call: with several sources, each dialog gets the same answer,
    // which the name-clash test relies on.
    std::optional<std::string> AskFileName(const std::filesystem::path&, const std::string& proposed, bool) override
    {
        dialogs.push_back(proposed);
        if (typed == "-") return std::nullopt;
        return typed.empty() ? proposed : typed;
    }
    bool AskSessionValues(const std::string& title) override
    {
        dialogs.push_back(title);
        if (valueAnswers.empty()) return true;
        const bool ok = valueAnswers.front();
        // Answers are consumed from the front, so a later run on the same port falls through to
        // the default OK.
        valueAnswers.erase(valueAnswers.begin());
        return ok;
    }
    int SourceCount() const override { return 8; }
    int VideoConfiguration() const override { return config; }
    bool IsEnabled(int s) const override { return enabled[static_cast<std::size_t>(s)]; }
    bool IsArmed() const override { return armed; }
    bool IsFileOpen(int) const override { return true; }
    /// The played videos' names (without extension) by source, else rat and mouse.
    std::map<int, std::string> bases;
    std::string VideoBaseName(int s) const override
    {
        if (const auto it = bases.find(s); it != bases.end()) return it->second;
        return s == 0 ? "rat" : "mouse";
    }
    int FirstCameraSource() const override { return 0; }
    std::filesystem::path DataFolder() const override { return "/data"; }
    bool HasExperiment() const override { return true; }
    std::filesystem::path ExperimentFolder() const override { return "/data/Exp"; }
    bool HasDescriptors() const override { return descriptors; }
    bool SessionCommentOption() const override { return commentOption; }
    int LastSessionIndex() const override { return k; }
    void SetLastSessionIndex(int i) override { k = i; }
    // Stores whatever it is given, empty names too. A missing entry therefore means the namer
    // never set the source, while an empty entry means it was cleared.
    bool SetRecorderNames(int s, const RecordingFileNames& n) override
    {
        names[s] = n;
        return true;
    }
    void SetSession(int s, const SessionPlan& p) override { sessions[s] = p; }
    void SetUdpHeaderFileName(const std::filesystem::path& p) override { header = p.string(); }
    void SetThreeDDataFileName(const std::filesystem::path& p) override { threeD = p.string(); }
    void SetFinalNames(int s, const RecordingFileNames& n) override { finals[s] = n; }
    bool ThreeDDataFileWanted() const override { return true; }
};

TEST(RecordingNaming, NamesAndNumbers)
{
    struct Case {
        const char* name;
        // Plain function pointers work here because the lambdas in the table capture nothing; the
        // port and namer must come in as arguments.
        void (*setUp)(FakePort&);
        bool (*step)(RecordingNamer&);
        bool ok;
        int source;
        const char* video;  // of `source`, empty: none
        const char* dvt;
    };
    const Case cases[] = {
        {"session 6 after K = 4, one source",
         [](FakePort& p) {
             p.enabled[0] = true;
             p.k = 4;
         },
         [](RecordingNamer& n) { return n.PrepareRecordingFiles(-1); }, true, 0, "Session6.AVI", "Session6.DVT"},
        {"session 6 for the second of two cameras",
         [](FakePort& p) {
             p.enabled[0] = p.enabled[1] = true;
             p.k = 4;
         },
         [](RecordingNamer& n) { return n.PrepareRecordingFiles(-1); }, true, 1, "Session6_2.AVI", "Session6_2.DVT"},
        {"001 and 003 present give 002",
         [](FakePort& p) {
             p.enabled[0] = true;
             // One number is taken by a video and the other by a data file; either blocks it. The
             // search stops at the first gap, 002, rather than going on after the highest number.
             p.files = {"/data/20260307001.AVI", "/data/20260307003.DVT"};
         },
         [](RecordingNamer& n) { return n.NameCameraRecording(0, false); }, true, 0, "20260307002.AVI",
         "20260307002.DVT"},
        {"a name chosen in the dialog",
         [](FakePort& p) {
             p.enabled[0] = true;
             p.typed = "trial.AVI";
         },
         [](RecordingNamer& n) { return n.NameCameraRecording(0, false); }, true, 0, "trial.AVI", "trial.DVT"},
        {"a name typed with its extension in small letters",
         [](FakePort& p) {
             p.enabled[0] = true;
             // The typed video name keeps its small letters, yet the extension must still be
             // recognised, or the data file would become x.avi.DVT.
             p.typed = "x.avi";
         },
         [](RecordingNamer& n) { return n.NameCameraRecording(0, false); }, true, 0, "x.avi", "x.DVT"},
        {"the dialog cancelled",
         [](FakePort& p) {
             p.enabled[0] = true;
             p.typed = "-";
         },
         [](RecordingNamer& n) { return n.NameCameraRecording(0, false); }, false, 0, "", ""},
        {"a played file takes the next part",
         [](FakePort& p) {
             p.config = 2;
             p.enabled[0] = true;
             p.files = {"/data/rat-01.AVI"};
         },
         [](RecordingNamer& n) { return n.NameFileRecording(0); }, true, 0, "rat-02.AVI", "rat-02.DVT"},
        {"two played files share one part",
         [](FakePort& p) {
             p.config = 2;
             p.enabled[0] = p.enabled[1] = true;
             // Part 01 is blocked by mouse and 02 by rat. Although mouse-02 is free, both sources
             // move to 03 so that their files stay paired.
             p.files = {"/data/mouse-01.DVT", "/data/rat-02.AVI"};
         },
         [](RecordingNamer& n) { return n.NameFileRecordings(); }, true, 1, "mouse-03.AVI", "mouse-03.DVT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port for each case keeps files, session index and names from leaking into the next
        // one.
        FakePort port;
        c.setUp(port);
        RecordingNamer namer(port);
        EXPECT_EQ(c.step(namer), c.ok);
        if (!*c.video) {
            // Checked with count() because operator[] would insert the very entry whose absence is
            // being tested.
            EXPECT_EQ(port.names.count(c.source), 0u);
            continue;
        }
        ASSERT_EQ(port.names.count(c.source), 1u);
        EXPECT_EQ(port.names[c.source].video, c.video);
        EXPECT_EQ(port.names[c.source].dvt, c.dvt);
    }
}

// Two played videos of one name (from different folders) never make two
// recorders write one file: the later source's copy carries its number, and
// names typed alike in the dialogs are refused with every name cleared.
TEST(RecordingNaming, PlayedFilesOfOneNameRecordIntoFilesOfTheirOwn)
{
    FakePort port;
    port.config = 2;
    port.enabled[0] = port.enabled[2] = true;
    // The names differ only in case and still count as one name. Source 2 gets the suffix _3, its
    // number counted from one, while source 0 keeps the plain name.
    port.bases = {{0, "rat"}, {2, "Rat"}};
    port.files = {"/data/rat-01.AVI"};
    RecordingNamer namer(port);
    EXPECT_TRUE(namer.NameFileRecordings());
    EXPECT_EQ(port.names[0].video, "rat-02.AVI");
    EXPECT_EQ(port.names[2].video, "Rat_3-02.AVI");
    EXPECT_EQ(port.names[2].dvt, "Rat_3-02.DVT");
    EXPECT_TRUE(port.boxes.empty());

    // The same answer now goes to both dialogs, so the two sources collide on purpose.
    port.typed = "trial.AVI";
    EXPECT_FALSE(namer.NameFileRecordings());
    ASSERT_EQ(port.boxes.size(), 1u);
    EXPECT_EQ(port.boxes[0], "File 1 and file 3 would both record into trial.AVI. Please give each file its own name.");
    // The successful call above had filled these entries, so finding them empty proves they were
    // cleared and not merely left unset.
    EXPECT_TRUE(port.names[0].Empty());
    EXPECT_TRUE(port.names[2].Empty());
}

TEST(RecordingNaming, NumberedRecordingsOfSeveralCameras)
{
    FakePort port;
    port.enabled[0] = port.enabled[1] = true;
    port.armed = true;  // no dialogs: the temporary names of a remote recording
    // Blocks 001 for the second camera only. Each camera looks for its own free number, giving
    // 001_1 and 002_2, and the DV3 file follows the first camera without its suffix.
    port.files = {"/data/20260307001_2.AVI"};
    RecordingNamer namer(port);
    EXPECT_TRUE(namer.NameCameraRecordings(true, true));
    EXPECT_EQ(port.names[0].video, "20260307001_1.AVI");
    EXPECT_EQ(port.names[1].video, "20260307002_2.AVI");
    EXPECT_EQ(port.threeD, "/data/20260307001.DV3");
    EXPECT_EQ(port.header, "");  // armed: no header name
    EXPECT_TRUE(port.dialogs.empty());

    // Not armed: the header beside the first camera's files.
    FakePort two;
    two.enabled[0] = two.enabled[1] = true;
    // Files 001_1 to 006_1 push the first camera to 007; the header takes that number and drops
    // the _1.
    for (int n = 1; n <= 6; ++n)
        two.files.insert("/data/20260307" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + "_1.AVI");
    RecordingNamer second(two);
    EXPECT_TRUE(second.NameCameraRecordings(true, false));
    EXPECT_EQ(two.header, "/data/20260307007_UDPHeader.txt");
    EXPECT_EQ(two.dialogs.size(), 2u);
    FakePort one;
    one.enabled[0] = true;
    // Here just the data files exist, which is enough to use up the numbers 001 to 006.
    for (int n = 1; n <= 6; ++n) one.files.insert("/data/2026030700" + std::to_string(n) + ".DVT");
    RecordingNamer single(one);
    EXPECT_TRUE(single.NameCameraRecording(0, true));
    EXPECT_EQ(one.header, "/data/20260307007_UDPHeader.txt");
}

TEST(RecordingNaming, AllNumbersUsedRefusesTheRecording)
{
    FakePort port;
    port.enabled[0] = true;
    char name[64];
    for (int n = 1; n <= 999; ++n) {
        // Odd numbers exist as AVI and even ones as DVT, so the search must test both extensions
        // to find that none of the 999 is free.
        std::snprintf(name, sizeof name, "/data/20260307%03d.%s", n, n % 2 ? "AVI" : "DVT");
        port.files.insert(name);
    }
    RecordingNamer namer(port);
    EXPECT_FALSE(namer.NameCameraRecording(0, false));
    EXPECT_TRUE(port.names.empty());
    ASSERT_EQ(port.boxes.size(), 1u);
    // rfind with position 0 is a prefix test: the text must begin this way, and whatever follows
    // is left open.
    EXPECT_EQ(port.boxes[0].rfind("C968 Can not start recording. File number cannot exceed 999.", 0), 0u);
    ASSERT_EQ(port.lines.size(), 1u);
    EXPECT_EQ(port.lines[0].rfind("C968 ", 0), 0u);
}

TEST(RecordingNaming, SessionsCountOnSuccessOnlyAndACancelLeavesNoInputStartHeldBack)
{
    FakePort port;
    port.enabled[0] = port.enabled[1] = true;
    port.k = 4;
    port.descriptors = true;
    port.valueAnswers = {true, false};  // the second camera's dialog cancelled
    RecordingNamer namer(port);
    EXPECT_FALSE(namer.PrepareRecordingFiles(-1));
    EXPECT_EQ(port.names.count(0), 1u);  // the first keeps its names
    EXPECT_EQ(port.names.count(1), 0u);
    // The index moves after all dialogs have succeeded, so a cancelled attempt leaves session 6 to
    // be used again.
    EXPECT_EQ(port.k, 4);
    EXPECT_EQ(port.dialogs, (std::vector<std::string>{"Enter Variable Values for Session 6 from Camera 1",
                                                      "Enter Variable Values for Session 6 from Camera 2"}));
    // The cancelled path has to drop this flag as well, or input starts would stay held back after
    // the dialog has gone.
    EXPECT_FALSE(namer.NamingDialogOpen());

    // The prepared answers are used up by now, so both dialogs return OK and the retry succeeds
    // with the same session number.
    EXPECT_TRUE(namer.PrepareRecordingFiles(-1));
    EXPECT_EQ(port.k, 5);
    EXPECT_EQ(port.sessions[1].sessionNumber, 6);
    EXPECT_TRUE(port.sessions[1].valuesFromDialog);
    // Given up (a disarm), the index goes back; once only.
    namer.GiveUpPreparedSession(-1);
    // The second call must find nothing left to undo; stepping back again would give 3 and reuse
    // the number of an earlier session.
    namer.GiveUpPreparedSession(-1);
    EXPECT_EQ(port.k, 4);

    // Without descriptors the comment option asks for a comment; without it, nothing.
    FakePort comment;
    // A lone source at index 2 shows that the title counts from one (File 3) while the file name
    // gets no suffix, since one source alone is recording.
    comment.enabled[2] = true;
    comment.config = 2;
    comment.commentOption = true;
    RecordingNamer c(comment);
    EXPECT_TRUE(c.PrepareRecordingFiles(-1));
    EXPECT_EQ(comment.dialogs, std::vector<std::string>{"Enter Comment for Session 1 from File 3"});
    EXPECT_EQ(comment.names[2].video, "Session1.AVI");
    EXPECT_EQ(comment.names[2].inputEvent, "");  // no box: no input-event file
}

TEST(RecordingNaming, PhotometrySessionNamesEveryWavelength)
{
    // Overrides just the layout query; the other answers come from FakePort, whose base already
    // supplies a default for this one.
    struct PhotometryPort : FakePort {
        bool IsPhotometryLayout() const override { return true; }
    } port;
    for (int i = 0; i < 4; ++i) port.enabled[static_cast<std::size_t>(i)] = true;
    port.k = 1;
    RecordingNamer namer(port);
    EXPECT_TRUE(namer.PrepareRecordingFiles(-1));
    EXPECT_EQ(port.names[0].video, "Session3_Beh.AVI");
    EXPECT_EQ(port.names[0].data, "Session3.bntk");
    EXPECT_EQ(port.names[1].video, "Session3_465nm.AVI");
    EXPECT_EQ(port.names[3].data, "Session3_410nm.bnpt");
    EXPECT_EQ(port.names[2].video, "Session3_560nm.AVI");
    const SessionPlan& plan = port.sessions[0];
    // The plan's order is not the source order: by the names above, the slots hold 465 nm (source
    // 1), 410 nm (source 3) and 560 nm (source 2).
    EXPECT_EQ(plan.photometrySources[0], 1);
    EXPECT_EQ(plan.photometrySources[1], 3);
    EXPECT_EQ(plan.photometrySources[2], 2);
    EXPECT_EQ(port.k, 2);
}

TEST(RecordingNaming, StepChoice)
{
    struct Case {
        bool remote;
        int config, count, source;
        bool photometry, singlePhotometry;
        NamingStep step;
    };
    // Source -1 means no single source was picked. A picked source matters for a local camera
    // session, but with two played files it still leads to all sources, and a remote start with
    // several cameras names them all.
    const Case cases[] = {
        {true, 1, 1, 0, false, false, NamingStep::kCameraRecording},
        {true, 1, 3, 1, false, false, NamingStep::kCameraRecordings},
        {true, 2, 1, 0, false, false, NamingStep::kFileRecording},
        {true, 2, 2, -1, false, false, NamingStep::kFileRecordings},
        {false, 1, 1, 0, false, false, NamingStep::kSession},
        {false, 1, 2, 1, false, false, NamingStep::kSessionForSource},
        {false, 1, 2, -1, false, false, NamingStep::kSessionAllSources},
        {false, 1, 4, -1, true, false, NamingStep::kPhotometrySession},
        {false, 2, 2, 1, false, false, NamingStep::kSessionAllSources},
        {false, 2, 1, 0, false, true, NamingStep::kOnlyPhotometryRefused},
        {false, 0, 1, 0, false, false, NamingStep::kNone},
        {false, 1, 0, -1, false, false, NamingStep::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseNamingStep(c.remote, c.config, c.count, c.source, c.photometry, c.singlePhotometry), c.step)
            << c.remote << c.config << c.count << c.source;
}

TEST(RecordingNaming, ServerNamesAreTheFinalNamesAndHostileOnesAreRefused)
{
    struct Case {
        const char* sent;
        int cameras;
        const char* video;  // of camera 1, empty: refused
    };
    // Only the last extension is replaced, so day.2.avi keeps "day.2", and two cameras add _1.
    // Path separators, control characters and names with nothing before the extension are refused.
    const Case cases[] = {
        {"rat7.avi", 1, "rat7.AVI"}, {"rat7", 1, "rat7.AVI"}, {"day.2.avi", 2, "day.2_1.AVI"},
        {"../../etc/x.avi", 1, ""},  {"a/b.avi", 2, ""},      {"bad\nname.avi", 1, ""},
        {"esc\x1b.avi", 1, ""},      {".avi", 1, ""},         {"", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        FakePort port;
        for (int i = 0; i < c.cameras; ++i) port.enabled[static_cast<std::size_t>(i)] = true;
        RecordingNamer namer(port);
        namer.ApplyServerFileName(c.sent, true);
        if (!*c.video) {
            // A refusal leaves no final name behind and tells the user in exactly one box.
            EXPECT_TRUE(port.finals.empty());
            EXPECT_EQ(port.boxes.size(), 1u);
            continue;
        }
        // Unlike a name typed in the dialog, a server name always gets the extension in capitals
        // here: rat7.avi becomes rat7.AVI.
        EXPECT_EQ(port.finals[0].video, c.video);
        EXPECT_EQ(port.finals[0].folder, std::filesystem::path("/data"));
        EXPECT_EQ(port.lines.front().rfind("C134 ", 0), 0u);
        EXPECT_EQ(port.lines.back().rfind("C137 Recording \"", 0), 0u);
    }
    FakePort files;
    files.config = 2;
    files.enabled[0] = true;
    RecordingNamer namer(files);
    // This name would be accepted for a camera; with played files the call must do nothing, not
    // even log.
    namer.ApplyServerFileName("x.avi", true);
    EXPECT_TRUE(files.finals.empty() && files.lines.empty());
}

}  // namespace
}  // namespace brennot::recording
