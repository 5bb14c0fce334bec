// Build tool: writes the built-in firmware image from the preset table.
//   ZrqFirmwareImageGenerator <preset table> <output file>
// The same table always gives the same bytes.

#include "RVSaveFileUtils.h"
#include "ZrqFirmwareImageBuilder.h"

#include <QSaveFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: ZrqFirmwareImageGenerator <preset table> <output file>\n";
        return 2;
    }

    QList<ZrqFirmwareImageBuilder::Preset> presets;
    QString error;
    if (!ZrqFirmwareImageBuilder::readPresetTable(
            QString::fromLocal8Bit(argv[1]), &presets, &error)) {
        err << "ZrqFirmwareImageGenerator: " << error << "\n";
        return 1;
    }

    ZrqFirmwareImageBuilder builder;
    const QByteArray image = builder.builtInImage(presets);

    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    if (!RVSaveFileUtils::savedWhole(output, image)) {
        err << "ZrqFirmwareImageGenerator: cannot write " << output.fileName() << ": "
            << output.errorString() << "\n";
        return 1;
    }
    return 0;
}
