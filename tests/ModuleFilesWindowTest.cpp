#include "CatalogueFiles.h"
#include "EditorOptions.h"
#include "ModuleBuilder.h"
#include "ModuleFileFixture.h"
#include "ModuleIo.h"
#include "UserCatalogue.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

using scandeck::CpuFamily;
using testing_modules::ModuleBuilder;

namespace {

const QString kOpenFilter = QStringLiteral(
    "All modules (*.bin *.dmp *.rpm);;Binary modules (*.bin);;AceLab modules (*.rpm);;"
    "Dump modules (*.dmp);;All files (*)");
// Both texts are compared letter for letter with what the window asks for, so the order of the
// entries counts: opening starts with all modules, saving with binary ones.
const QString kSaveFilter = QStringLiteral(
    "Binary modules (*.bin);;AceLab modeles (*.rpm);;Dump modules (*.dmp);;All files (*)");

// Four rows: three tests and the terminator, version "01234567", checksums of `family`.
std::vector<std::uint8_t> moduleBytes(CpuFamily family = CpuFamily::Dsp) {
    ModuleBuilder module;
    // Header word 2 holds the number of rows including the terminator, here 4. The checksums are
    // filled in last, as they would no longer match if a word were changed after them.
    module.setHeaderWord(2, 4)
        .setEntry(0, {0x0010, 1, 2, 3, 4, 5, 6, 7})
        .setEntry(1, {0x00F5, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(2, {0x0011, 0xABCD, 0, 0, 0, 0, 0, 0xFFFF})
        .setEntry(3, {0x0000, 0, 0, 0, 0, 0, 0, 0});
    return module.checksum(family).bytes();
}

class ModuleFilesWindowTest : public ModuleFileFixture {
protected:
    // Logging hangs on a check box, so a test has to call this before the action whose log lines
    // it compares.
    void enableLogging() { control<QCheckBox>("LoggingEn")->setChecked(true); }
    QComboBox* cpuType() { return control<QComboBox>("CPUType"); }
    std::string editorState();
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
    // The list has the check box in column 0 and the row's texts after it, so column 2 shows
    // subText(2, 1), and the description, subText 8, is in column 9.
    EXPECT_EQ(list()->model()->data(list()->model()->index(2, 2)).toString(),
              QStringLiteral("ABCD"));
    // Header words are little-endian: the version text starts with the bytes 0x30 and 0x31, which
    // read as the word 0x3130. Seven words make a header of 14 bytes, and the first entry follows.
    const scandeck::ModuleHeader header{0x55AA, 0x001A, 4, 0x3130, 0x3332, 0x3534, 0x3736};
    EXPECT_EQ(window().moduleHeader(), header);
    EXPECT_EQ(versionShown(), QStringLiteral("01234567"));
    EXPECT_EQ(logMessages(), QStringList({QStringLiteral("Reading script from file -> ") + path,
                                          QStringLiteral("Checksums: DSP in 8 of 8 sectors")}));
    EXPECT_EQ(cpuType()->toolTip(), QStringLiteral("Checksums: DSP in 8 of 8 sectors"));
    EXPECT_EQ(control<QLineEdit>("VersionSelf")->toolTip(),
              QStringLiteral("Checksums: DSP in 8 of 8 sectors"));
    // Finding DSP checksums in the file does not change the family chosen for saving, which still
    // shows Poker/Ardent.
    EXPECT_EQ(cpuType()->currentText(), QStringLiteral("Poker/Ardent"));
    EXPECT_TRUE(boxes->messages.empty());
    EXPECT_TRUE(boxes->errors.empty());
}

// A module named on the command line or dropped on the window is loaded as From file loads the
// one chosen in its dialog: the same rows, log lines and boxes, for a module and for a file that
// is none.
TEST_F(ModuleFilesWindowTest, AModuleNamedOrDroppedLoadsAsFromFileLoadsIt) {
    const auto dropped = [this](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(300, 150);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << "a module file is taken";
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);
    };
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> ways = {
        {"From file", [this](const QString& path) { loadFile(path); }},
        {"command line", [this](const QString& path) { window().openModuleFile(path); }},
        {"dropped", dropped},
    };
    const QString module = dataFile(QStringLiteral("m.bin"), moduleBytes());
    const QString text = dataFile(QStringLiteral("notes.bin"), {'n', 'o', 't', 'e', 's'});
    struct Seen {
        std::vector<std::string> rows;
        QStringList log;
        std::vector<QString> messages;
        std::vector<QString> errors;
    };
    std::vector<Seen> seen;
    for (const auto& [way, load] : ways) {
        SCOPED_TRACE(way);
        destroyWindow();
        boxes->messages.clear();
        boxes->errors.clear();
        enableLogging();
        EXPECT_TRUE(window().acceptDrops());
        Seen now;
        for (const QString& path : {module, text}) {
            load(path);
            for (int row = 0; row < table().rowCount(); ++row) {
                now.rows.push_back(table().subText(row, 0) + table().subText(row, 1));
            }
        }
        now.log = logMessages();
        now.messages = boxes->messages;
        now.errors = boxes->errors;
        seen.push_back(now);
    }
    ASSERT_EQ(seen.front().rows.size(), 8u) << "the module's 4 rows, kept after the refusal";
    EXPECT_EQ(seen.front().messages,
              std::vector<QString>{QStringLiteral("List of tests is corrupted!")});
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(ways[i].first);
        EXPECT_EQ(seen[i].rows, seen.front().rows);
        EXPECT_EQ(seen[i].log, seen.front().log);
        EXPECT_EQ(seen[i].messages, seen.front().messages);
        EXPECT_EQ(seen[i].errors, seen.front().errors);
    }
    EXPECT_EQ(files->openFilters.size(), 2u) << "only From file asks for a name";
}

// The copy beside an installed program is root's: a user who has a catalogue of their own gets
// its descriptions.
TEST_F(ModuleFilesWindowTest, TheUsersOwnCatalogueIsReadInPlaceOfTheProgramsWhenItExists) {
    writeCatalogue("[SELFSCAN TESTS]\n0010=Beside the program\n");
    const QString own = dataPath(QStringLiteral("own/DEDIrazud.ini"));
    services.userCatalogue = own;
    const QString module = dataFile(QStringLiteral("m.bin"), moduleBytes());
    loadFile(module);
    EXPECT_EQ(table().subText(0, 8), "Beside the program") << "the user has none yet";

    ASSERT_TRUE(QDir().mkpath(dataPath(QStringLiteral("own"))));
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[SELFSCAN TESTS]\n0010=The user's own\n");
    file.close();
    destroyWindow();
    loadFile(module);
    EXPECT_EQ(table().subText(0, 8), "The user's own");
}

TEST(EditorOptions, AModuleNamedOnTheCommandLineIsTakenWithItsFullPath) {
    const auto named =
        scandeck::parseEditorOptions({QStringLiteral("scandeck"), QStringLiteral("-style"),
                                      QStringLiteral("fusion"), QStringLiteral("modules/m.bin")});
    ASSERT_TRUE(named) << named.error();
    EXPECT_EQ(named->moduleFile, QDir::current().absoluteFilePath(QStringLiteral("modules/m.bin")));
    const auto none = scandeck::parseEditorOptions({QStringLiteral("scandeck")});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->moduleFile.isEmpty());
}

TEST(UserCatalogue, LiesInTheXdgConfigurationFolder) {
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const struct {
        const char* home;
        const char* config; // nullptr: unset
        QString file;
    } cases[] = {
        {"/home/tech", "/home/tech/conf", QStringLiteral("/home/tech/conf/scandeck/DEDIrazud.ini")},
        {"/home/tech", nullptr, QStringLiteral("/home/tech/.config/scandeck/DEDIrazud.ini")},
        {"/home/tech", "relative", QStringLiteral("/home/tech/.config/scandeck/DEDIrazud.ini")},
        {"", nullptr, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "(unset)");
        qputenv("HOME", c.home);
        if (c.config) {
            qputenv("XDG_CONFIG_HOME", c.config);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(scandeck::userCatalogueFile(), c.file);
    }
    qputenv("HOME", home);
    if (config.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", config);
    }
}

// A catalogue saved as "Unicode" names the rows in Cyrillic and colours them, in either byte
// order.
TEST_F(ModuleFilesWindowTest, UnicodeCatalogueGivesDescriptionsAndColours) {
    // "Чтение" ("reading").
    const std::string reading = "\xD0\xA7\xD1\x82\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5";
    const std::string text =
        "[SELFSCAN TESTS]\r\n0010=" + reading + "\r\n[TESTS COLOR]\r\n0010=0xFF0000\r\n";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian);
        const std::string file = scandeck::testing::utf16File(text, bigEndian);
        // The size is given explicitly because UTF-16 text holds zero bytes, at which a QByteArray
        // made from a plain char pointer would end.
        writeCatalogue(QByteArray(file.data(), static_cast<int>(file.size())));
        loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
        const QAbstractItemModel* model = list()->model();
        EXPECT_EQ(model->data(model->index(0, 9)).toString(),
                  QString::fromUtf8(reading.data(), static_cast<int>(reading.size())));
        // The catalogue's colour has red in the lowest byte, so 0xFF0000 is blue, QColor(0, 0,
        // 255); reading it as RGB would give red.
        EXPECT_EQ(model->data(model->index(0, 1), Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(0, 0, 255));
        EXPECT_EQ(model->data(model->index(1, 9)).toString(), QString());
    }
    EXPECT_TRUE(boxes->errors.empty());
}

// The checksum line after a load says so when the file is longer or shorter than a module.
TEST_F(ModuleFilesWindowTest, ChecksumLineStatesASizeThatIsNoModules) {
    std::vector<std::uint8_t> longer = moduleBytes();
    // A module is 4096 bytes in eight sectors of 512. The 5000 extra bytes are reported but leave
    // the count at 8, while 600 bytes hold one whole sector and 88 bytes of the second, which is
    // not counted.
    longer.resize(9096, 0x11);
    std::vector<std::uint8_t> shorter = moduleBytes();
    shorter.resize(600);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        QString line;
    };
    const std::vector<Case> cases = {
        {"module", moduleBytes(), QStringLiteral("Checksums: DSP in 8 of 8 sectors")},
        {"longer", longer,
         QStringLiteral("Checksums: DSP in 8 of 8 sectors (9096 bytes; a module has 4096)")},
        {"shorter", shorter,
         QStringLiteral("Checksums: only 1 of 8 sectors present in full \u2014 DSP in 1 "
                        "(600 bytes; a module has 4096)")},
    };
    enableLogging();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadFile(dataFile(QStringLiteral("m.bin"), c.bytes));
        EXPECT_EQ(logMessages().last(), c.line);
        EXPECT_EQ(cpuType()->toolTip(), c.line);
    }
}

TEST_F(ModuleFilesWindowTest, CancelledOpenDoesNothing) {
    enableLogging();
    // With two rows in place, a cancelled dialog that still cleared or replaced the list would be
    // noticed.
    appendRows(2);
    loadFile(QString());
    EXPECT_EQ(table().rowCount(), 2);
    EXPECT_TRUE(logMessages().isEmpty());
}

// Everything a refused load must leave alone, as one text, so that a difference shows at once.
std::string ModuleFilesWindowTest::editorState() {
    QStringList lines;
    for (int r = 0; r < table().rowCount(); ++r) {
        const scandeck::ScriptRow& row = table().row(r);
        QString line = QString::fromStdString(row.caption);
        for (const std::string& text : row.subTexts) {
            line += QLatin1Char('|') + QString::fromStdString(text);
        }
        // The mark is taken from the table and the check from the list, so a refused load that
        // changed one without the other would show.
        const QVariant check =
            list()->model()->data(list()->model()->index(r, 0), Qt::CheckStateRole);
        lines << line + (row.marked ? QStringLiteral(" marked") : QString()) +
                     (check.toInt() == Qt::Checked ? QStringLiteral(" checked") : QString());
    }
    lines << QStringLiteral("list rows %1").arg(list()->model()->rowCount());
    lines << QStringLiteral("selected %1").arg(table().selectedIndex());
    const QModelIndexList shownSelected = list()->selectionModel()->selectedRows();
    // -1 stands for no selected row and for several alike, so the text names a row when exactly
    // one is selected.
    lines << QStringLiteral("list selects %1")
                 .arg(shownSelected.size() == 1 ? shownSelected.front().row() : -1);
    QString header;
    for (const std::uint16_t word : window().moduleHeader()) {
        header += QStringLiteral(" %1").arg(word, 4, 16, QLatin1Char('0'));
    }
    lines << QStringLiteral("header") + header;
    lines << QStringLiteral("version ") + versionShown();
    lines << QStringLiteral("tips ") + cpuType()->toolTip() + QLatin1Char('/') +
                 control<QLineEdit>("VersionSelf")->toolTip();
    return lines.join(QLatin1Char('\n')).toStdString();
}

/// Lets the file that the user picked vanish before the window reads it, when asked to.
class VanishingFileChooser : public FakeFileChooser {
public:
    QString chooseOpenFile(QWidget* parent, const QString& folder, const QString& filter) override {
        QString name = FakeFileChooser::chooseOpenFile(parent, folder, filter);
        if (vanish) {
            QFile::remove(name);
        }
        return name;
    }
    bool vanish = false;
};

// Puts raw bytes behind the four bytes of a valid signature. Callers that need a zero byte must
// build the std::string with a length, because one made from a plain literal would end at the
// zero.
std::vector<std::uint8_t> signatureThen(const std::string& rest) {
    std::vector<std::uint8_t> bytes{0xAA, 0x55, 0x1A, 0x00};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// A file picked by mistake costs nothing, whether it is no module, too short for one entry, or
// cannot be read: the edited script, its marks and selection, the version shown, the header of
// the last load and the tooltips stay, the box says why, and a save afterwards writes the
// edited rows. Names are shown as they are, markup and all; the boxes show plain text.
TEST_F(ModuleFilesWindowTest, RefusedFileLeavesTheEditedScriptAsItWas) {
    auto chooser = std::make_shared<VanishingFileChooser>();
    // The fixture's own pointer and the one in services must name the same chooser, and both are
    // set before the first load, so that the test and the window work with the same fake.
    files = chooser;
    services.files = chooser;
    writeCatalogue("[SELFSCAN TESTS]\n0010=Read scan\n00F5=No operation\n");
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    // NOP1 turns the first word of row 0 into 00F5 and keeps its other words. Before1 then puts a
    // new 00F5 row before row 1, so the edited row 2 moves to 3 and the terminator to 4. Texts,
    // mark, selection and row count now all differ from what a load of the file gives.
    table().setSelectedIndex(0);
    trigger("NOP1");
    table().setSubText(2, 1, "1234");
    table().setSelectedIndex(1);
    trigger("Before1");
    table().setMarked(3, true);
    table().setSelectedIndex(2);
    ASSERT_EQ(table().rowCount(), 5);
    const std::string before = editorState();
    enableLogging();

    const QString fifo = dataPath(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ModuleBuilder other;
    // The version differs from the loaded one, so a refused load that took over the header before
    // it missed the first entry would change the snapshot.
    other.setVersion({'N', 'E', 'W', 'V', 'E', 'R', 'S', 'N'}).setScript(2);
    std::vector<std::uint8_t> noWholeEntry = other.bytes();
    noWholeEntry.resize(29); // the header and all but the last byte of the first entry
    const std::vector<std::uint8_t> good = moduleBytes();
    struct Case {
        const char* name;
        QString path;
        QString message;     // the message box
        QString error;       // or the error box
        bool vanish = false; // the file goes between the dialog and the read
    };
    const QString corrupted = QStringLiteral("List of tests is corrupted!");
    // A case fills either message or error: content that is no module gets the fixed text in a
    // message box, and a file that cannot be read gets its reason in an error box, with %1
    // standing for the path. The cut files are measured against the 14-byte header and 16-byte
    // entries: 4 + 9 = 13 bytes end inside the version, 4 + 10 = 14 end with the header, and 29
    // lack the last byte of the first entry.
    const std::vector<Case> cases = {
        {"the catalogue", exeDir() + QStringLiteral("DEDIrazud.ini"), corrupted, {}},
        {"empty", dataFile(QStringLiteral("empty.bin"), {}), corrupted, {}},
        {"byte-swapped signature",
         dataFile(QStringLiteral("swapped.bin"), {0x55, 0xAA, 0x00, 0x1A}),
         corrupted,
         {}},
        {"signature only",
         dataFile(QStringLiteral("sig.bin"), {0xAA, 0x55, 0x1A, 0x00}),
         corrupted,
         {}},
        {"header without a whole entry",
         dataFile(QStringLiteral("head.bin"), noWholeEntry),
         corrupted,
         {}},
        {"missing",
         dataPath(QStringLiteral("gone.bin")),
         {},
         QStringLiteral("Cannot read the file %1: No such file or directory.")},
        {"folder", dataFolder(), {}, QStringLiteral("Cannot read the file %1: Is a directory.")},
        {"FIFO",
         fifo,
         {},
         QStringLiteral("Cannot read the file %1: Is a named pipe, not a regular file.")},
        {"one byte", dataFile(QStringLiteral("1.bin"), {0xAA}), corrupted, {}},
        {"three bytes", dataFile(QStringLiteral("3.bin"), {0xAA, 0x55, 0x1A}), corrupted, {}},
        {"wrong fourth byte",
         dataFile(QStringLiteral("4.bin"), {0xAA, 0x55, 0x1A, 0x01}),
         corrupted,
         {}},
        {"version cut short",
         dataFile(QStringLiteral("v9.bin"), signatureThen(std::string("\x02\x00VER1234", 9))),
         corrupted,
         {}},
        {"version and no entry",
         dataFile(QStringLiteral("v10.bin"), signatureThen(std::string("\x02\x00VER12345", 10))),
         corrupted,
         {}},
        {"one byte short of the first entry",
         dataFile(QStringLiteral("29.bin"), {good.begin(), good.begin() + 29}),
         corrupted,
         {}},
        {"missing, with markup in its name",
         dataPath(QStringLiteral("<b>x<i>.bin")),
         {},
         QStringLiteral("Cannot read the file %1: No such file or directory.")},
        {"endless device",
         QStringLiteral("/dev/zero"),
         {},
         QStringLiteral("Cannot read the file %1: Is a device, not a regular file.")},
        {"vanished after the dialog",
         dataFile(QStringLiteral("vanishing.bin"), good),
         {},
         QStringLiteral("Cannot read the file %1: No such file or directory."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes->messages.clear();
        boxes->errors.clear();
        chooser->vanish = c.vanish;
        loadFile(c.path);
        EXPECT_EQ(editorState(), before);
        EXPECT_EQ(boxes->messages,
                  c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_EQ(boxes->errors, c.error.isEmpty() ? std::vector<QString>{}
                                                   : std::vector<QString>{c.error.arg(c.path)});
        // The line is logged for refused files too, and being the last one it shows that no
        // checksum line follows it.
        EXPECT_EQ(logMessages().last(), QStringLiteral("Reading script from file -> ") + c.path);
    }

    cpuType()->setCurrentIndex(1);
    const QString path = dataPath(QStringLiteral("out.bin"));
    saveFile(path);
    ModuleBuilder expected;
    // Header word 2 is still 4 although five rows are saved, because a save takes the header of
    // the last load and does not count the rows again.
    expected.setHeaderWord(2, 4)
        .setEntry(0, {0x00F5, 1, 2, 3, 4, 5, 6, 7})
        .setEntry(1, {0x00F5, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(2, {0x00F5, 0, 0, 0, 0, 0, 0, 0})
        .setEntry(3, {0x0011, 0x1234, 0, 0, 0, 0, 0, 0xFFFF})
        .setEntry(4, {0x0000, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(contentOf(path), expected.checksum(CpuFamily::Dsp).bytes());
}

// After a refused file the next good one loads as any load does.
TEST_F(ModuleFilesWindowTest, GoodFileAfterARefusedOneLoadsInFull) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    table().setMarked(1, true);
    loadFile(dataFile(QStringLiteral("text.bin"), {'h', 'e', 'l', 'l', 'o'}));
    ModuleBuilder other;
    // One test and the terminator make 2 rows, so header word 2 is 2. The zeros that fill up the
    // eight version bytes are not shown.
    other.setVersion({'O', 'T', 'H', 'E', 'R', 0, 0, 0}).setScript(1);
    loadFile(dataFile(QStringLiteral("other.bin"), other.checksum(CpuFamily::PokerArdent).bytes()));
    ASSERT_EQ(table().rowCount(), 2);
    EXPECT_FALSE(table().row(1).marked);
    EXPECT_EQ(table().selectedIndex(), 0);
    EXPECT_EQ(versionShown(), QStringLiteral("OTHER"));
    EXPECT_EQ(window().moduleHeader()[2], 2);
    EXPECT_EQ(cpuType()->toolTip(), QStringLiteral("Checksums: Poker/Ardent in 8 of 8 sectors"));
}

TEST_F(ModuleFilesWindowTest, ToFileWithoutASelectedRowDoesNothing) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    // A load selects row 0, so the selection has to be taken away first. The save then ends before
    // it opens a dialog, as the empty list of requests shows.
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
    // The text in the box must match a family's name in full and in case: dsp and Poker are saved
    // as CpuFamily::None and raise no error.
    const std::vector<Case> cases = {
        {"Poker/Ardent", CpuFamily::PokerArdent},
        {"DSP", CpuFamily::Dsp},
        {"dsp", CpuFamily::None},
        {"Poker", CpuFamily::None},
    };
    // The file comes with Poker/Ardent checksums, so saving it as DSP shows that they are worked
    // out afresh and not copied along.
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

// Installed, the program's folder is no user's to write: the dialogs open where the user's
// modules are, else in the user's documents. A folder that does not exist stands for it, as the
// tests run as any user, root too.
TEST_F(ModuleFilesWindowTest, TheDialogsOpenWhereTheUserCanWriteWhenTheProgramsFolderIsNot) {
    const QString designed = exeDir();
    services.executableDir = dataPath(QStringLiteral("no such folder/"));
    const QString elsewhere = dataPath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    appendRows(2);
    table().setSelectedIndex(0);
    files->saveAnswer.clear(); // each dialog is cancelled, unless a name is given below
    const auto saveFolder = [this] {
        trigger("Tofile1");
        return files->saveRequests.back().folder;
    };
    EXPECT_EQ(saveFolder(), documents) << "no module yet";
    loadFile(dataFile(QStringLiteral("not-a-module.bin"), {0x00, 0x01}));
    EXPECT_EQ(files->openFolders.back(), documents);
    EXPECT_EQ(saveFolder(), documents) << "a file that was no module was not loaded";
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    EXPECT_EQ(saveFolder(), dataFolder());
    saveFile(elsewhere + QStringLiteral("/copy.bin"));
    EXPECT_EQ(saveFolder(), elsewhere);
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    EXPECT_EQ(files->openFolders.back(), elsewhere) << "where the last module went";
    EXPECT_EQ(boxes->messages, std::vector<QString>{QStringLiteral("List of tests is corrupted!")});
    EXPECT_TRUE(boxes->errors.empty());

    destroyWindow();
    services.executableDir = designed;
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    EXPECT_EQ(files->openFolders.back(), designed);
    EXPECT_EQ(saveFolder(), designed) << "a folder the user can write: the designed one";
    EXPECT_EQ(QDir(designed).entryList(QDir::Files | QDir::Hidden).size(), 0)
        << "the file that tried the folder is gone";
}

TEST_F(ModuleFilesWindowTest, SavedModuleCarriesTheHeaderOfTheLastLoadWithTheEditedRows) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    // Short lower-case text and surplus leading zeros are valid: f6 is saved as 0x00F6, and the
    // ten digits 0000000001 are saved as 1 in place of the file's 0xFFFF.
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
    // G is no hexadecimal digit, and the error quotes the text with 0x put before it. The failure
    // has to come before the target is touched, so both an existing file and a new name are tried.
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
    // Hidden files are listed too, so a leftover temporary file would show even if its name began
    // with a dot.
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("m.bin"), QStringLiteral("old.bin")}));
}

TEST_F(ModuleFilesWindowTest, FailedWriteIsReportedWithTheNameAndReason) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    // A folder under the name to be saved makes the write fail, and the markup in its name shows
    // that the error box gets the name unaltered.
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

// A FIFO or a device node picked in the save dialog is named in the error and stays what it
// was; nothing is written into it and no file takes its place.
TEST_F(ModuleFilesWindowTest, SaveRefusesWhatIsNoRegularFile) {
    loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
    const QString fifo = dataPath(QStringLiteral("pipe.bin"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path;
        mode_t type;
        QString reason;
    };
    std::vector<Case> cases = {
        {fifo, S_IFIFO, QStringLiteral("Is a named pipe, not a regular file.")}};
    // A node with the null device's numbers: harmless even if something were written to it.
    const QString device = dataPath(QStringLiteral("null.bin"));
    const bool deviceMade =
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    if (deviceMade) {
        cases.push_back({device, S_IFCHR, QStringLiteral("Is a device, not a regular file.")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        boxes->errors.clear();
        saveFile(c.path);
        EXPECT_EQ(boxes->errors, std::vector<QString>{QStringLiteral("Cannot write the file ") +
                                                      c.path + QStringLiteral(": ") + c.reason});
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(c.path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    }
    // QDir leaves out FIFOs and device nodes unless QDir::System is given. Expected are m.bin and
    // pipe.bin, and null.bin if it could be made; anything more would be a leftover of the save.
    EXPECT_EQ(QDir(dataFolder())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              deviceMade ? 3 : 2);
    if (!deviceMade) {
        GTEST_SKIP() << "this process may not make device nodes; the FIFO was checked";
    }
}

TEST_F(ModuleFilesWindowTest, RowsPastTheModulesRoomAreReportedAfterTheWrite) {
    struct Case {
        int rows;
        QString message;
    };
    // One row is said in the singular, from the plural forms built into the window library.
    const Case cases[] = {
        {249, QStringLiteral("1 row was not saved: a module holds no more than 248 rows.")},
        {250, QStringLiteral("2 rows were not saved: a module holds no more than 248 rows.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        boxes->messages.clear();
        loadFile(dataFile(QStringLiteral("m.bin"), moduleBytes()));
        // The file brings 4 rows, so 249 rows take 245 more and exceed the limit of 248 by one.
        appendRows(c.rows - 4);
        ASSERT_EQ(table().rowCount(), c.rows);
        const QString path = dataPath(QStringLiteral("out.bin"));
        saveFile(path);
        const std::vector<std::uint8_t> written = contentOf(path);
        ASSERT_EQ(written.size(), 4096U);
        // entryWord gives an index in 16-bit words, hence the factor 2. Entry 247 is the last that
        // is saved, and it holds an appended 00F5 row: the surplus is cut off at the end and no
        // terminator takes that place.
        EXPECT_EQ(scandeck::readLe16(written.data(), scandeck::layout::entryWord(247) * 2), 0x00F5);
        EXPECT_EQ(boxes->messages, std::vector<QString>{c.message});
    }
}

TEST_F(ModuleFilesWindowTest, LoadThenSaveWithTheSameFamilyGivesTheSameBytes) {
    const std::vector<std::uint8_t> original = moduleBytes(CpuFamily::Dsp);
    loadFile(dataFile(QStringLiteral("m.bin"), original));
    cpuType()->setCurrentIndex(1);
    // The edited version text must not reach the file, since the header comes from the last load.
    // With the family the same as in the original, the checksums come out the same too.
    control<QLineEdit>("VersionSelf")->setText(QStringLiteral("edited"));
    saveFile(dataPath(QStringLiteral("copy.bin")));
    EXPECT_EQ(contentOf(dataPath(QStringLiteral("copy.bin"))), original);
}
