// The resource bundles as the program registers them: every picture decodes, every resource
// path that the sources name is in a bundle, every bundle entry is on disk, and the generated
// files are what the generator and the renderer make of their sources.

#include "TextContrast.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString kSource = QStringLiteral(ORVI_SOURCE_DIR);

QStringList resourceFiles(const QString& folder, bool recursive)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files,
        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QStringList sourceFiles(const QString& folder, const QStringList& patterns)
{
    QStringList files;
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The frames of an image file, decoded.
QList<QImage> frames(const QString& path)
{
    QList<QImage> images;
    QImageReader reader(path);
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        images << image.convertToFormat(QImage::Format_ARGB32);
    } while (reader.jumpToNextImage());
    return images;
}

// Qt's raster engine picks its blending code by the processor's vector units, so an
// anti-aliased edge may come out one level apart on another machine.
bool samePictures(const QList<QImage>& made, const QList<QImage>& kept)
{
    if (made.size() != kept.size())
        return false;
    for (int i = 0; i < made.size(); ++i) {
        const QImage& a = made.at(i);
        const QImage& b = kept.at(i);
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y) {
            const QRgb* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const QRgb* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = lineA[x];
                const QRgb q = lineB[x];
                if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2
                    || qAbs(qBlue(p) - qBlue(q)) > 2 || qAbs(qAlpha(p) - qAlpha(q)) > 2)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

class tst_ResourceBundles : public QObject
{
    Q_OBJECT

private slots:
    void bundlesHoldTheirFolders_data();
    void bundlesHoldTheirFolders();
    void everyPictureDecodes();
    void tutorialPicturesShowTheScreens();
    void tutorialTextsAreReadable();
    void pathsNamedInTheSourcesAreInTheBundles();
    void bundleEntriesAreOnDiskAndListed();
    void generatorRerunGivesTheSameFiles();
};

void tst_ResourceBundles::bundlesHoldTheirFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("files");

    QTest::newRow("images") << ":/images" << 71;
    QTest::newRow("eq") << ":/images/eq" << 28;
    QTest::newRow("series") << ":/images/series" << 19;
    // 49 two-letter cabinets, X, Y, unknown and the not-available mark.
    QTest::newRow("speakers") << ":/images/speakers" << 53;
    QTest::newRow("tutorial") << ":/images/Presenter" << 9;
    QTest::newRow("xml") << ":/xml" << 7;
    // The built-in image, and the firmware page of the views beside it.
    QTest::newRow("firmware") << ":/FirmwareUpdate" << 2;
}

void tst_ResourceBundles::bundlesHoldTheirFolders()
{
    QFETCH(QString, folder);
    QFETCH(int, files);
    QCOMPARE(resourceFiles(folder, false).size(), files);
}

void tst_ResourceBundles::everyPictureDecodes()
{
    const QStringList files = resourceFiles(QStringLiteral(":/images"), true);
    QVERIFY(!files.isEmpty());
    for (const QString& path : files) {
        const QList<QImage> images = frames(path);
        QVERIFY2(!images.isEmpty(), qPrintable(path));
        for (const QImage& image : images)
            QVERIFY2(!image.size().isEmpty(), qPrintable(path));
        // Transparent ground: every icon but the tutorial's screens has a clear corner.
        if (!path.startsWith(QLatin1String(":/images/Presenter/"))
            && !path.endsWith(QLatin1String(".ico")))
            QVERIFY2(qAlpha(images.first().pixel(0, 0)) == 0, qPrintable(path));
    }
    QCOMPARE(frames(QStringLiteral(":/images/Quil.ico")).size(), 5);
}

void tst_ResourceBundles::tutorialPicturesShowTheScreens()
{
    const QStringList names {"Quil_Step_0_Android.png", "Quil_Step_0_Windows.png",
        "Quil_Step_0_macOS.png", "Quil_Step_1.png", "Quil_Step_1_Android.png", "Quil_Step_2.png",
        "Quil_Step_3.png", "Quil_Step_4.png", "Quil_Step_5.png"};
    QStringList present;
    for (const QString& path : resourceFiles(QStringLiteral(":/images/Presenter"), false))
        present << QFileInfo(path).fileName();
    QCOMPARE(present, names);
    for (const QString& name : names) {
        QImageReader reader(":/images/Presenter/" + name);
        // Drawn on the 480 x 320 design surface, stored at twice that.
        QCOMPARE(reader.size(), QSize(960, 640));
    }
}

// Every text of every tutorial drawing (the generator marks them), as the picture is drawn:
// 4.5 times as light (or dark) as what lies behind it, and its capitals as high as the views'
// smallest at the smallest window (512 x 384, where the 480 x 320 picture is drawn 16/15 as
// large): 9 px.
void tst_ResourceBundles::tutorialTextsAreReadable()
{
    const QRegularExpression textPath(QStringLiteral("<path [^>]*class=\"text\"[^>]*/>"));
    const QRegularExpression stroke(QStringLiteral("stroke=\"(#[0-9a-fA-F]{6})\""));
    constexpr qreal kShownScale = 512.0 / 480.0;
    constexpr qreal kMinCapitals = 9;
    const QStringList drawings
        = sourceFiles(kSource + "/tools/drawings", {QStringLiteral("Quil_Step_*.svg")});
    QCOMPARE(drawings.size(), 9);
    QStringList faults;
    for (const QString& path : drawings) {
        const QString drawing = QString::fromUtf8(readFile(path));
        // The drawing with each text named, and without its texts: what lies behind them.
        QString named = drawing;
        QString bare = drawing;
        QList<QColor> colours;
        auto match = textPath.globalMatch(drawing);
        while (match.hasNext()) {
            const QString element = match.next().captured(0);
            const QString id = QStringLiteral("text%1").arg(colours.size());
            named.replace(element,
                QString(element).replace(QStringLiteral("<path "), "<path id=\"" + id + "\" "));
            bare.remove(element);
            colours << QColor(stroke.match(element).captured(1));
        }
        QVERIFY2(!colours.isEmpty(), qPrintable(path));
        QSvgRenderer withNames(named.toUtf8());
        QSvgRenderer behind(bare.toUtf8());
        QVERIFY(withNames.isValid() && behind.isValid());
        QImage ground(QSize(960, 640), QImage::Format_ARGB32);
        ground.fill(Qt::transparent);
        QPainter painter(&ground);
        behind.render(&painter);
        painter.end();
        const qreal toImage = ground.width() / withNames.viewBoxF().width();
        for (int i = 0; i < colours.size(); ++i) {
            const QString id = QStringLiteral("text%1").arg(i);
            const QRectF bounds = withNames.boundsOnElement(id);
            const QRect area(
                QRectF(bounds.topLeft() * toImage, bounds.size() * toImage).toAlignedRect());
            const QColor background = TextContrast::dominantColour(ground, area);
            const qreal ratio = TextContrast::contrastRatio(colours.at(i), background);
            const QString where = QStringLiteral("%1, text at (%2, %3)")
                                      .arg(QFileInfo(path).fileName())
                                      .arg(bounds.x())
                                      .arg(bounds.y());
            if (ratio < TextContrast::kMinContrast)
                faults << QStringLiteral("%1: %2 on %3 is %4:1")
                              .arg(where, colours.at(i).name(), background.name())
                              .arg(ratio, 0, 'f', 2);
            if (bounds.height() * kShownScale < kMinCapitals - 0.25)
                faults << QStringLiteral("%1: %2 px high")
                              .arg(where)
                              .arg(bounds.height() * kShownScale, 0, 'f', 1);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

void tst_ResourceBundles::pathsNamedInTheSourcesAreInTheBundles()
{
    // Quoted resource paths with a file name: "qrc:/..." or ":/..." anywhere, and plain
    // "/..." in QML and JavaScript, whose files live at the resource root. Paths built from
    // parts ("%1", concatenation) cannot be checked here.
    const QRegularExpression resource(
        QStringLiteral("\"((?:qrc:|:)?/[A-Za-z0-9_@./-]+\\.[A-Za-z0-9]+)\""));
    const QStringList files = sourceFiles(kSource + "/app", {"*.cpp", "*.h", "*.qml", "*.js"});
    QVERIFY(!files.isEmpty());
    QStringList missing;
    int checked = 0;
    for (const QString& file : files) {
        if (file.startsWith(kSource + "/app/resources/"))
            continue; // the resources' own generators
        const bool qml
            = file.endsWith(QLatin1String(".qml")) || file.endsWith(QLatin1String(".js"));
        const QString text = QString::fromUtf8(readFile(file));
        auto match = resource.globalMatch(text);
        while (match.hasNext()) {
            QString path = match.next().captured(1);
            if (path.startsWith(QLatin1String("qrc:")))
                path.remove(0, 3);
            else if (!path.startsWith(QLatin1Char(':'))) {
                if (!qml)
                    continue;
                path.prepend(QLatin1Char(':'));
            }
            ++checked;
            if (!QFileInfo::exists(path))
                missing << QDir(kSource).relativeFilePath(file) + ": " + path;
        }
    }
    QVERIFY(checked > 0);
    QCOMPARE(missing, QStringList());
}

void tst_ResourceBundles::bundleEntriesAreOnDiskAndListed()
{
    // Every entry of our .qrc files is on disk, and every file of the bundles' folders is an
    // entry of one of them.
    QSet<QString> listed;
    QStringList missing;
    for (const QString& qrc : sourceFiles(kSource + "/app", {"*.qrc"})) {
        if (qrc.endsWith(QLatin1String("/ZrqFirmware.qrc")))
            continue; // the firmware image is a build output
        QFile file(qrc);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement
                && xml.name() == QLatin1String("file")) {
                const QString path = QFileInfo(qrc).dir().absoluteFilePath(xml.readElementText());
                listed << QDir::cleanPath(path);
                if (!QFileInfo(path).isFile())
                    missing << path;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(qrc + ": " + xml.errorString()));
    }
    QCOMPARE(missing, QStringList());

    QStringList unlisted;
    for (const char* folder : {"/app/resources/images", "/app/resources/xml"}) {
        for (const QString& path : sourceFiles(kSource + folder, {"*"})) {
            if (!listed.contains(QDir::cleanPath(path)))
                unlisted << path;
        }
    }
    QCOMPARE(unlisted, QStringList());
}

void tst_ResourceBundles::generatorRerunGivesTheSameFiles()
{
    if (QStringLiteral(ORVI_PYTHON).isEmpty())
        QSKIP("No Python 3 interpreter was found at configure time");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QProcess generator;
    generator.setProcessChannelMode(QProcess::ForwardedChannels);
    generator.start(QStringLiteral(ORVI_PYTHON),
        {kSource + "/tools/generate_resources.py", "--root", dir.path()});
    QVERIFY(generator.waitForFinished(120000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QCOMPARE(generator.exitCode(), 0);

    const QStringList written = sourceFiles(dir.path(), {"*"});
    QVERIFY(written.size() > 150);
    QStringList differing;
    for (const QString& path : written) {
        const QString relative = QDir(dir.path()).relativeFilePath(path);
        if (readFile(path) != readFile(kSource + "/" + relative))
            differing << relative;
    }
    QCOMPARE(differing, QStringList());

    // The renderer, on the drawings just written: its pictures decode to the pixels of the
    // ones in the tree, within two levels a channel (the PNG coding itself may differ between
    // zlib versions).
    QProcess renderer;
    renderer.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    renderer.setProcessEnvironment(environment);
    renderer.start(QStringLiteral(ORVI_RENDERER),
        {dir.filePath("tools/drawings/render.txt"), dir.filePath("tools/drawings"), dir.path()});
    QVERIFY(renderer.waitForFinished(120000));
    QCOMPARE(renderer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(renderer.exitCode(), 0);

    int rendered = 0;
    for (const QString& path : sourceFiles(dir.path(), {"*.png", "*.ico"})) {
        const QString relative = QDir(dir.path()).relativeFilePath(path);
        const QList<QImage> made = frames(path);
        QVERIFY2(!made.isEmpty(), qPrintable(relative));
        if (!samePictures(made, frames(kSource + "/" + relative)))
            differing << relative;
        ++rendered;
    }
    QCOMPARE(differing, QStringList());
    // 49 + 3 cabinet pictures, the busy indicator, the icon file and 9 tutorial pictures.
    QCOMPARE(rendered, 63);
}

QTEST_MAIN(tst_ResourceBundles)
#include "tst_resourcebundles.moc"
