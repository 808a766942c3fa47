// Module files that a technician may pick by mistake, and saves that fail half-way, through the
// real window: each gives a defined result, nothing blocks, and no fault costs a file.
#include "ModuleBuilder.h"
#include "ModuleFileFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using scandeck::CpuFamily;
using testing_modules::ModuleBuilder;

namespace {

using Bytes = std::vector<std::uint8_t>;

const scandeck::ModuleHeader kGoodHeader{0x55AA, 0x001A, 4, 0x3130, 0x3332, 0x3534, 0x3736};

Bytes goodModule() {
    ModuleBuilder module;
    module.setHeaderWord(2, 4).setScript(3).checksum(CpuFamily::Dsp);
    return module.bytes();
}

// Every slot filled and no checksum word zero, so only the end of the data stops the scan.
Bytes moduleWithoutTerminator(std::size_t sectors) {
    ModuleBuilder module(sectors);
    for (std::size_t n = 0; n < sectors * scandeck::layout::kSlotsPerSector; ++n) {
        module.setEntry(n, testing_modules::entryFor(n));
    }
    for (std::size_t s = 0; s < sectors; ++s) {
        module.setWord(s * scandeck::layout::kSectorWords + scandeck::layout::kChecksumWord,
                       0xC5C5);
    }
    return module.bytes();
}

/// Limits the size of files this process writes, as a disk that fills up would; a write past
/// the limit fails with EFBIG instead of stopping the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

class BadInputTest : public ModuleFileFixture {
protected:
    QStringList folderEntries() const {
        return QDir(dataFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    /// Loads the good module and starts logging, so that what a bad load changes shows.
    void startFromTheGoodModule() {
        loadFile(dataFile(QStringLiteral("good.bin"), goodModule()));
        ASSERT_EQ(table().rowCount(), 4);
        ASSERT_EQ(window().moduleHeader(), kGoodHeader);
        control<QCheckBox>("LoggingEn")->setChecked(true);
        boxes->messages.clear();
        boxes->errors.clear();
    }

    QString lastLogMessage() {
        const QStringList messages = logMessages();
        return messages.isEmpty() ? QString() : messages.last();
    }
};

} // namespace

// A file with the signature keeps the entries it holds in full.
TEST_F(BadInputTest, ModulesThatEndEarlyKeepWhatTheyHoldInFull) {
    struct Case {
        const char* name;
        Bytes bytes;
        int rows;
        QString version;
        scandeck::ModuleHeader header;
    };
    const Bytes good = goodModule();
    ModuleBuilder oneSector(1);
    for (std::size_t n = 0; n < scandeck::layout::kSlotsPerSector; ++n) {
        oneSector.setEntry(n, testing_modules::entryFor(n));
    }
    const std::vector<Case> cases = {
        {"cut inside the second slot",
         Bytes(good.begin(), good.begin() + std::ptrdiff_t{2 * 15 + 2 * 7}),
         1,
         QStringLiteral("01234567"),
         {0x55AA, 0x001A, 1, 0x3130, 0x3332, 0x3534, 0x3736}},
        {"one sector of a longer script",
         oneSector.bytes(),
         31,
         QStringLiteral("01234567"),
         {0x55AA, 0x001A, 31, 0x3130, 0x3332, 0x3534, 0x3736}},
    };
    startFromTheGoodModule();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadFile(dataFile(QStringLiteral("part.bin"), c.bytes));
        EXPECT_TRUE(boxes->messages.empty());
        EXPECT_TRUE(boxes->errors.empty());
        EXPECT_EQ(table().rowCount(), c.rows);
        EXPECT_EQ(table().selectedIndex(), 0);
        EXPECT_EQ(window().moduleHeader(), c.header);
        EXPECT_EQ(versionShown(), c.version);
    }
}

// Without a terminator only the data or the scan's bound ends the scan; a 1 GiB sparse file
// is read no further than a module.
TEST_F(BadInputTest, ModulesWithoutTerminatorEndWithTheirDataOrTheScansBound) {
    startFromTheGoodModule();
    loadFile(dataFile(QStringLiteral("full.bin"), moduleWithoutTerminator(8)));
    EXPECT_EQ(table().rowCount(), 248);
    EXPECT_EQ(table().subText(247, 0), "01F7");

    const QString huge = dataFile(QStringLiteral("huge.dmp"), moduleWithoutTerminator(16));
    ASSERT_TRUE(QFile::resize(huge, qint64{1} << 30));
    loadFile(huge);
    EXPECT_TRUE(boxes->errors.empty());
    EXPECT_EQ(table().rowCount(), 496);
    EXPECT_EQ(table().subText(495, 0), "02EF");
    EXPECT_EQ(table().row(495).caption, "1EF");
    EXPECT_EQ(window().moduleHeader()[2], 496);
}

// Names are taken as they are: non-ASCII letters and markup reach the file system, the log
// and the list unchanged.
TEST_F(BadInputTest, UnusualNamesLoadAndShowAsTheyAre) {
    control<QCheckBox>("LoggingEn")->setChecked(true);
    for (const QString& name : {QStringLiteral("\u041c\u043e\u0434\u0443\u043b\u044c-\u00fc.bin"),
                                QStringLiteral("<b>x<i>.bin")}) {
        SCOPED_TRACE(name.toStdString());
        table().clear();
        const QString path = dataFile(name, goodModule());
        ASSERT_TRUE(QFileInfo::exists(path));
        loadFile(path);
        EXPECT_EQ(table().rowCount(), 4);
        EXPECT_EQ(logMessages().at(logMessages().size() - 2),
                  QStringLiteral("Reading script from file -> ") + path);
    }
    EXPECT_TRUE(boxes->errors.empty());
    EXPECT_TRUE(boxes->messages.empty());
}

// A write that fails half-way, as on a full disk, is reported; an existing target keeps its
// bytes and no temporary file is left behind.
TEST_F(BadInputTest, SaveThatFailsHalfWayLeavesTheTargetAsItWas) {
    startFromTheGoodModule();
    const Bytes old = {'o', 'l', 'd', 0x00, 0xFF};
    const QString existing = dataFile(QStringLiteral("old.bin"), old);
    const QString fresh = dataPath(QStringLiteral("new.bin"));
    const QStringList before = folderEntries();
    for (const QString& path : {existing, fresh}) {
        SCOPED_TRACE(path.toStdString());
        boxes->errors.clear();
        {
            const FileSizeLimit limit(1000);
            saveFile(path);
        }
        ASSERT_EQ(boxes->errors.size(), 1U);
        EXPECT_EQ(boxes->errors[0].toStdString(),
                  ("Cannot write the file " + path + ": File too large.").toStdString());
        EXPECT_EQ(lastLogMessage(), QStringLiteral("Writting script to file -> ") + path);
    }
    EXPECT_EQ(contentOf(existing), old);
    EXPECT_EQ(folderEntries(), before);

    // The same save goes through once the disk has room again.
    control<QComboBox>("CPUType")->setCurrentIndex(1);
    saveFile(existing);
    EXPECT_EQ(contentOf(existing), goodModule());
}
