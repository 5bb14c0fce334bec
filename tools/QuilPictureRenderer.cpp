// Build tool: renders the SVG drawings of the render list into the PNG and ICO pictures.
//   QuilPictureRenderer <render list> <drawings folder> <output root>
// Each line of the list holds a drawing, an output path under the output root and its sizes
// ("WxH", comma separated); an .ico output holds one PNG-coded image per size.

#include "RVSaveFileUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <QtEndian>

namespace {

// Paints onto a transparent canvas and encodes it in memory; the drawing is stretched to fill the
// whole size, so a size with other proportions distorts it.
QByteArray renderPng(QSvgRenderer& renderer, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted and saved below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Painting uses premultiplied alpha, while PNG stores straight alpha, hence the conversion
    // before saving.
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return png;
}

void appendLe16(QByteArray& out, quint16 value)
{
    // The bytes are put in little-endian order whatever the host's own order, as the ICO format
    // requires.
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// An icon file whose entries are PNG streams; a size of 256 is written as 0.
QByteArray icoFile(const QList<QSize>& sizes, const QList<QByteArray>& pngs)
{
    QByteArray out;
    // The 6-byte header: a reserved 0, type 1 for an icon, and the number of images.
    appendLe16(out, 0);
    appendLe16(out, 1);
    appendLe16(out, quint16(pngs.size()));
    // Image data starts after the header and one 16-byte entry per image. With two PNGs of 100 and
    // 300 bytes, the entries give the offsets 6 + 32 = 38 and 138.
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (int i = 0; i < pngs.size(); ++i) {
        out.append(char(sizes.at(i).width() >= 256 ? 0 : sizes.at(i).width()));
        out.append(char(sizes.at(i).height() >= 256 ? 0 : sizes.at(i).height()));
        out.append(char(0)); // no palette
        out.append(char(0));
        appendLe16(out, 1); // colour planes
        appendLe16(out, 32); // bits per pixel
        appendLe32(out, quint32(pngs.at(i).size()));
        appendLe32(out, offset);
        offset += quint32(pngs.at(i).size());
    }
    // Must follow the order of the entries, since their offsets were summed in that order.
    for (const QByteArray& png : pngs)
        out.append(png);
    return out;
}

bool writeFile(const QString& path, const QByteArray& data, QTextStream& err)
{
    // The result is not checked here: without the folder, opening the file fails and is reported
    // below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The conditions run in order, so a failed open or a short write never reaches the commit, and
    // QSaveFile then leaves an existing target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()
        || !RVSaveFileUtils::committed(file)) {
        err << "QuilPictureRenderer: cannot write " << path << ": " << file.errorString() << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The program name and three arguments. Exit code 2 means wrong usage, 1 a failure while
    // working.
    if (args.size() != 4) {
        err << "usage: QuilPictureRenderer <render list> <drawings folder> <output root>\n";
        return 2;
    }
    QFile list(args.at(1));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "QuilPictureRenderer: cannot read " << list.fileName() << "\n";
        return 1;
    }
    const QDir drawings(args.at(2));
    const QDir outputs(args.at(3));
    int lineNumber = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        // Counted before blank lines and # comments are skipped, so that the number in an error
        // message matches the list.
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<QSize> sizes;
        // Fields are split at spaces, so neither path can contain one. Any other number of fields
        // leaves the sizes empty, which is reported as malformed.
        if (fields.size() == 3) {
            for (const QString& text : fields.at(2).split(QLatin1Char(','))) {
                const QStringList wh = text.split(QLatin1Char('x'));
                // Missing or non-numeric parts become 0, which makes the size empty and drops it:
                // "16x16,32" yields only 16x16.
                const QSize size(wh.value(0).toInt(), wh.value(1).toInt());
                if (wh.size() == 2 && !size.isEmpty())
                    sizes.append(size);
            }
        }
        if (sizes.isEmpty()) {
            err << "QuilPictureRenderer: line " << lineNumber << " is malformed\n";
            return 1;
        }
        QSvgRenderer renderer(drawings.filePath(fields.at(0)));
        if (!renderer.isValid()) {
            err << "QuilPictureRenderer: cannot read the drawing " << fields.at(0) << "\n";
            return 1;
        }
        QList<QByteArray> pngs;
        for (const QSize& size : qAsConst(sizes))
            pngs.append(renderPng(renderer, size));
        const QString output = outputs.filePath(fields.at(1));
        // At least one size was accepted, so first() has an image. An output other than .ico takes
        // only the first size.
        const QByteArray data
            = output.endsWith(QLatin1String(".ico")) ? icoFile(sizes, pngs) : pngs.first();
        // The first failure ends the run; pictures written for earlier lines stay.
        if (!writeFile(output, data, err))
            return 1;
    }
    return 0;
}
