#include "ModuleBuilder.h"
#include "ModuleFileFixture.h"
#include "ModuleIo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <string>
#include <vector>

using scandeck::CpuFamily;
using testing_modules::ModuleBuilder;

namespace {

const QString kOpenFilter = QStringLiteral(
    "All modules (*.bin *.dmp *.rpm);;Binary modules (*.bin);;AceLab modules (*.rpm);;"
    "Dump modules (*.dmp);;All files (*)");
const QString kSaveFilter = QStringLiteral(
    "Binary modules (*.bin);;AceLab modeles (*.rpm);;Dump modules (*.dmp);;All files (*)");

// Four rows: three tests and the terminator, version "01234567", checksums of `family`.
std::vector<std::uint8_t> moduleBytes(CpuFamily family = CpuFamily::Dsp) {
    ModuleBuilder module;
    module.setHeaderWord(2, 4)
        .setEntry(0, {0x0010, 1, 2, 3, 4, 5, 6, 7})
        .setEntry(1, {0x00F5, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(2, {0x0011, 0xABCD, 0, 0, 0, 0, 0, 0xFFFF})
        .setEntry(3, {0x0000, 0, 0, 0, 0, 0, 0, 0});
    return module.checksum(family).bytes();
}

class ModuleFilesWindowTest : public ModuleFileFixture {
protected:
    void enableLogging() { control<QCheckBox>("LoggingEn")->setChecked(true); }
    QComboBox* cpuType() { return control<QComboBox>("CPUType"); }
};

} // namespace

TEST_F(ModuleFilesWindowTest, FromFileReadsTheModuleIntoTheList) {
    writeCatalogue("[SELFSCAN TESTS]\n0010=Read scan\n00F5=No operation\n");
    enableLogging();
    const QString path = dataFile(QStringLiteral("m.bin"), moduleBytes());
    loadFile(path);

    ASSERT_EQ(files->openFilters.size(), 1U);
    EXPECT_EQ(files->openFilters[0], kOpenFilter);
    ASSERT_EQ(table().rowCount(), 4);
    EXPECT_EQ(table().subText(0, 0), "0010");
    EXPECT_EQ(table().subText(0, 8), "Read scan");
    EXPECT_EQ(table().subText(1, 8), "No operation");
    EXPECT_EQ(table().subText(2, 1), "ABCD");
    EXPECT_EQ(table().subText(3, 0), "0000");
    EXPECT_EQ(table().selectedIndex(), 0);
    EXPECT_EQ(list()->model()->data(list()->model()->index(2, 2)).toString(),
              QStringLiteral("ABCD"));
    const scandeck::ModuleHeader header{0x55AA, 0x001A, 4, 0x3130, 0x3332, 0x3534, 0x3736};
    EXPECT_EQ(window().moduleHeader(), header);
    EXPECT_EQ(versionShown(), QStringLiteral("01234567"));
    EXPECT_EQ(logMessages(), QStringList({QStringLiteral("Reading script from file -> ") + path,
                                          QStringLiteral("Checksums: DSP in 8 of 8 sectors")}));
    EXPECT_EQ(cpuType()->toolTip(), QStringLiteral("Checksums: DSP in 8 of 8 sectors"));
    EXPECT_EQ(control<QLineEdit>("VersionSelf")->toolTip(),
              QStringLiteral("Checksums: DSP in 8 of 8 sectors"));
    EXPECT_EQ(cpuType()->currentText(), QStringLiteral("Poker/Ardent"));
    EXPECT_TRUE(boxes->messages.empty());
    EXPECT_TRUE(boxes->errors.empty());
}

TEST_F(ModuleFilesWindowTest, CancelledOpenDoesNothing) {
    enableLogging();
    appendRows(2);
    loadFile(QString());
    EXPECT_EQ(table().rowCount(), 2);
    EXPECT_TRUE(logMessages().isEmpty());
}

TEST_F(ModuleFilesWindowTest, FileWithoutSignatureEmptiesTheListAndKeepsHeaderAndVersion) {
    loadFile(dataFile(QStringLiteral("good.bin"), moduleBytes()));
    const scandeck::ModuleHeader header = window().moduleHeader();
    enableLogging();
    const QString path = dataFile(QStringLiteral("text.bin"), {'h', 'e', 'l', 'l', 'o'});
    loadFile(path);

    EXPECT_EQ(boxes->messages, std::vector<QString>{QStringLiteral("List of tests is corrupted!")});
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_EQ(window().moduleHeader(), header);
    EXPECT_EQ(versionShown(), QStringLiteral("01234567"));
    EXPECT_EQ(logMessages(), QStringList{QStringLiteral("Reading script from file -> ") + path});

    saveFile(dataPath(QStringLiteral("out.bin")));
    EXPECT_TRUE(files->saveRequests.empty());
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("out.bin"))));
}

// The name is shown as it is, markup and all; the boxes themselves show plain text.
TEST_F(ModuleFilesWindowTest, UnreadableFileIsReportedAndChangesNothing) {
    loadFile(dataFile(QStringLiteral("good.bin"), moduleBytes()));
    const scandeck::ModuleHeader header = window().moduleHeader();
    enableLogging();
    struct Case {
        QString path;
        QString reason;
    };
    const std::vector<Case> cases = {
        {dataPath(QStringLiteral("<b>x<i>.bin")), QStringLiteral("No such file or directory.")},
        {dataFolder(), QStringLiteral("Is a directory.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        boxes->errors.clear();
        loadFile(c.path);
        ASSERT_EQ(boxes->errors.size(), 1U);
        EXPECT_EQ(boxes->errors[0], QStringLiteral("Cannot read the file ") + c.path +
                                        QStringLiteral(": ") + c.reason);
        EXPECT_EQ(table().rowCount(), 4);
        EXPECT_EQ(window().moduleHeader(), header);
        EXPECT_EQ(versionShown(), QStringLiteral("01234567"));
        EXPECT_EQ(logMessages().last(), QStringLiteral("Reading script from file -> ") + c.path);
    }
}

TEST_F(ModuleFilesWindowTest, ToFileWithoutASelectedRowDoesNothing) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    table().setSelectedIndex(-1);
    saveFile(dataPath(QStringLiteral("out.bin")));
    EXPECT_TRUE(files->saveRequests.empty());
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("out.bin"))));
}

TEST_F(ModuleFilesWindowTest, ToFileWritesTheModuleForTheFamilyShown) {
    struct Case {
        const char* shown;
        CpuFamily family;
    };
    const std::vector<Case> cases = {
        {"Poker/Ardent", CpuFamily::PokerArdent},
        {"DSP", CpuFamily::Dsp},
        {"dsp", CpuFamily::None},
        {"Poker", CpuFamily::None},
    };
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes(CpuFamily::PokerArdent)));
    enableLogging();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        cpuType()->setEditText(QString::fromLatin1(c.shown));
        const QString path = dataPath(QStringLiteral("out.bin"));
        saveFile(path);
        EXPECT_EQ(contentOf(path), moduleBytes(c.family));
        EXPECT_EQ(logMessages().last(), QStringLiteral("Writting script to file -> ") + path);
    }
    ASSERT_EQ(files->saveRequests.size(), cases.size());
    for (const auto& request : files->saveRequests) {
        EXPECT_EQ(request.folder, exeDir());
        EXPECT_EQ(request.filter, kSaveFilter);
        EXPECT_EQ(request.defaultSuffix, QStringLiteral("bin"));
    }
    EXPECT_TRUE(boxes->messages.empty());
    EXPECT_TRUE(boxes->errors.empty());
}

TEST_F(ModuleFilesWindowTest, SavedModuleCarriesTheHeaderOfTheLastLoadWithTheEditedRows) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    table().setSubText(1, 0, "f6");
    table().setSubText(2, 7, "0000000001");
    cpuType()->setCurrentIndex(1);
    const QString path = dataPath(QStringLiteral("out.bin"));
    saveFile(path);
    ModuleBuilder expected;
    expected.setHeaderWord(2, 4)
        .setEntry(0, {0x0010, 1, 2, 3, 4, 5, 6, 7})
        .setEntry(1, {0x00F6, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(2, {0x0011, 0xABCD, 0, 0, 0, 0, 0, 0x0001});
    EXPECT_EQ(contentOf(path), expected.checksum(CpuFamily::Dsp).bytes());
}

TEST_F(ModuleFilesWindowTest, InvalidTextStopsTheSaveBeforeAnythingIsWritten) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    enableLogging();
    table().setSubText(2, 3, "12G4");
    const QString existing = dataFile(QStringLiteral("old.bin"), {1, 2, 3});
    for (const QString& path : {existing, dataPath(QStringLiteral("new.bin"))}) {
        boxes->errors.clear();
        saveFile(path);
        EXPECT_EQ(boxes->errors,
                  std::vector<QString>{QStringLiteral("'0x12G4' is not a valid integer value.")});
        EXPECT_EQ(logMessages().last(), QStringLiteral("Writting script to file -> ") + path);
    }
    EXPECT_EQ(contentOf(existing), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(QFile::exists(dataPath(QStringLiteral("new.bin"))));
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("m.bin"), QStringLiteral("old.bin")}));
}

TEST_F(ModuleFilesWindowTest, FailedWriteIsReportedWithTheNameAndReason) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    QDir(dataFolder()).mkdir(QStringLiteral("<b>x<i>.bin"));
    struct Case {
        QString path;
        QString reason;
    };
    const std::vector<Case> cases = {
        {dataPath(QStringLiteral("missing/out.bin")), QStringLiteral("No such file or directory.")},
        {dataPath(QStringLiteral("<b>x<i>.bin")), QStringLiteral("Is a directory.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        boxes->errors.clear();
        saveFile(c.path);
        EXPECT_EQ(boxes->errors, std::vector<QString>{QStringLiteral("Cannot write the file ") +
                                                      c.path + QStringLiteral(": ") + c.reason});
    }
    EXPECT_TRUE(QFileInfo(dataPath(QStringLiteral("<b>x<i>.bin"))).isDir());
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("<b>x<i>.bin"), QStringLiteral("m.bin")}));
    EXPECT_TRUE(boxes->messages.empty());
}

TEST_F(ModuleFilesWindowTest, RowsPastTheModulesRoomAreReportedAfterTheWrite) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    appendRows(246);
    ASSERT_EQ(table().rowCount(), 250);
    const QString path = dataPath(QStringLiteral("out.bin"));
    saveFile(path);
    const std::vector<std::uint8_t> written = contentOf(path);
    ASSERT_EQ(written.size(), 4096U);
    EXPECT_EQ(scandeck::readLe16(written.data(), scandeck::layout::entryWord(247) * 2), 0x00F5);
    EXPECT_EQ(boxes->messages,
              std::vector<QString>{
                  QStringLiteral("2 rows were not saved: a module holds no more than 248 rows.")});
}

TEST_F(ModuleFilesWindowTest, LoadThenSaveWithTheSameFamilyGivesTheSameBytes) {
    const std::vector<std::uint8_t> original = moduleBytes(CpuFamily::Dsp);
    loadFile(dataFile(QStringLiteral("m.bin"), original));
    cpuType()->setCurrentIndex(1);
    control<QLineEdit>("VersionSelf")->setText(QStringLiteral("edited"));
    saveFile(dataPath(QStringLiteral("copy.bin")));
    EXPECT_EQ(contentOf(dataPath(QStringLiteral("copy.bin"))), original);
}
