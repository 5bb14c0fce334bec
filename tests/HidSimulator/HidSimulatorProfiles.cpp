#include "HidSimulatorProfiles.h"

#include "HidSimulatorBackend.h"
#include "HidSimulatorDeviceResponder.h"
#include "HidSimulatorFirmwareResponder.h"

#include "HidSimulator.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr quint8 kOpDeviceInfo = 0x01;
// The mode byte of Speaker Mode Settings: 1 is the switch's user position.
constexpr quint8 kHardwareMode = 0x00;
constexpr quint8 kUserMode = 0x01;
constexpr quint8 kSelectorInputMeters = 0x80;
constexpr quint8 kSelectorOutputMeters = 0x81;
constexpr quint8 kSelectorCompressorMeters = 0x86;
constexpr int kInputs = 6;
constexpr int kOutputs = 3;
constexpr int kPreProcessingChannels = 2;
constexpr int kEqBands = 8;
constexpr int kEqBandLength = 4;
constexpr int kMeterMax = 100;
// One meter sweep up and down takes twice this long.
constexpr int kMeterSweepMs = 2000;
// The program's built-in firmware image, in the program's resources.
const char kBuiltInImage[] = ":/FirmwareUpdate/ZRQ_firmware.rvf";
// The most of it that is read: far more than it holds.
constexpr qint64 kImageReadLimit = 16 * 1024 * 1024;

// The device, with its meters set afresh before each meter read.
class MovingMetersResponder : public HidSimulatorResponder
{
public:
    explicit MovingMetersResponder(std::shared_ptr<HidSimulatorDeviceResponder> device)
        : m_device(std::move(device))
    {
        m_clock.start();
    }

    QList<QByteArray> respond(const HidSimulatorFrame& request) override
    {
        if (request.operationCode == kOpDeviceInfo) {
            const qint64 now = m_clock.elapsed();
            switch (request.selector()) {
            case kSelectorInputMeters:
                m_device->setInputMeters(HidSimulatorProfiles::meterValues(kInputs, now));
                break;
            case kSelectorOutputMeters:
                m_device->setOutputMeters(HidSimulatorProfiles::meterValues(kOutputs, now));
                break;
            case kSelectorCompressorMeters:
                m_device->setCompressorMeters(HidSimulatorProfiles::meterValues(kOutputs, now / 2));
                break;
            default:
                break;
            }
        }
        return m_device->respond(request);
    }

    void powerCycle() override { m_device->powerCycle(); }

private:
    std::shared_ptr<HidSimulatorDeviceResponder> m_device;
    QElapsedTimer m_clock;
};

// Appends each frame to the file named by ZRQ_SIM_TRANSCRIPT, flushed at once so that a reader
// sees it while the program runs. The file stays open for the process's life.
void startTranscript(HidSimulatorBackend& backend)
{
    const QByteArray fileName = qgetenv("ZRQ_SIM_TRANSCRIPT");
    if (fileName.isEmpty())
        return;
    std::FILE* file = std::fopen(fileName.constData(), "w");
    if (!file) {
        std::fprintf(
            stderr, "HidSimulator: cannot write ZRQ_SIM_TRANSCRIPT \"%s\"\n", fileName.constData());
        return;
    }
    backend.frameObserver = [file](const HidSimulatorFrame& frame) {
        std::fprintf(file, "%lld %s\n", static_cast<long long>(frame.elapsedUs),
            frame.bytes.toHex().constData());
        std::fflush(file);
    };
}

// A positive number of milliseconds from the environment, else -1.
int environmentMs(const char* name)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    return ok && ms > 0 ? ms : -1;
}

// The value of that name in a table of names and values; false when none has it.
template<typename Value, std::size_t Count>
bool valueNamed(
    const QString& name, const std::pair<const char*, Value> (&names)[Count], Value* value)
{
    for (const auto& entry : names) {
        if (name == QLatin1String(entry.first)) {
            *value = entry.second;
            return true;
        }
    }
    return false;
}

// A section named by an environment variable, or Any with a line on standard error when its
// value names none; false when the variable is not set.
bool sectionFromEnvironment(const char* variable, HidSimulatorProfiles::Section* section)
{
    if (!qEnvironmentVariableIsSet(variable))
        return false;
    const QString text = qEnvironmentVariable(variable);
    if (HidSimulatorProfiles::sectionNamed(text, section))
        return true;
    std::fprintf(stderr,
        "HidSimulator: %s \"%s\" names no section (main, dsp, main-preset, sub-preset); no "
        "unplug\n",
        variable, qPrintable(text));
    return false;
}

// The firmware side's cable pulls from the environment; true when one is set. A value that
// names nothing is said on standard error and left out.
bool applyFirmwareUnplugs(HidSimulatorFirmwareResponder& firmware)
{
    bool set = false;
    if (qEnvironmentVariableIsSet("ZRQ_SIM_UNPLUG_AT_BLOCK")) {
        const QString text = qEnvironmentVariable("ZRQ_SIM_UNPLUG_AT_BLOCK");
        int blockId = -1;
        HidSimulatorProfiles::Section section = HidSimulatorProfiles::Section::Any;
        if (HidSimulatorProfiles::blockAt(text, &blockId, &section)) {
            firmware.setUnplugAfterBlock(blockId, section);
            set = true;
        } else {
            std::fprintf(stderr,
                "HidSimulator: ZRQ_SIM_UNPLUG_AT_BLOCK \"%s\" names no block (an id, or a "
                "section and an id such as dsp:30); no unplug\n",
                qPrintable(text));
        }
    }
    HidSimulatorProfiles::Section section = HidSimulatorProfiles::Section::Any;
    if (sectionFromEnvironment("ZRQ_SIM_UNPLUG_AT_END", &section)) {
        firmware.setUnplugAtEnd(section);
        set = true;
    }
    if (sectionFromEnvironment("ZRQ_SIM_UNPLUG_AFTER_END", &section)) {
        firmware.setUnplugAfterEnd(section);
        set = true;
    }
    if (sectionFromEnvironment("ZRQ_SIM_UNPLUG_AT_STATUS_READ", &section)) {
        firmware.setUnplugAtStatusRead(section);
        set = true;
    }
    return set;
}

// ZRQ_SIM_READ_AFTER_RETURN: what the first firmware status read after the cable's return gets.
// On the backend being made, before any pull.
void applyReadAfterReturn(HidSimulatorFirmwareResponder& firmware)
{
    if (!qEnvironmentVariableIsSet("ZRQ_SIM_READ_AFTER_RETURN"))
        return;
    using Read = HidSimulatorFirmwareResponder::ReadAfterReturn;
    static const std::pair<const char*, Read> names[] = {
        {"lost", Read::Lost},
        {"nack", Read::Nacked},
        {"silent", Read::Unanswered},
        {"late", Read::Late},
        {"twice", Read::Twice},
    };
    const QString text = qEnvironmentVariable("ZRQ_SIM_READ_AFTER_RETURN");
    Read read = Read::Answered;
    if (valueNamed(text, names, &read)) {
        firmware.setStatusReadAfterReturn(read, 0);
        return;
    }
    std::fprintf(stderr,
        "HidSimulator: ZRQ_SIM_READ_AFTER_RETURN \"%s\" is none of lost, nack, silent, late, "
        "twice; the read is answered\n",
        qPrintable(text));
}

// The four version bytes of a section header as text, up to the first zero byte.
QString versionText(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes.at(at))) << 24 | quint32(quint8(bytes.at(at + 1))) << 16
        | quint32(quint8(bytes.at(at + 2))) << 8 | quint32(quint8(bytes.at(at + 3)));
}

// The versions of the program's built-in image, read once from the program's resources; empty
// where the process has none (the simulator loaded without the program).
HidSimulatorProfiles::ImageVersions builtInImageVersions()
{
    static std::once_flag once;
    static HidSimulatorProfiles::ImageVersions versions;
    std::call_once(once, [] {
        QFile file(QString::fromLatin1(kBuiltInImage));
        if (file.open(QIODevice::ReadOnly))
            versions = HidSimulatorProfiles::imageVersions(file.read(kImageReadLimit));
    });
    return versions;
}

} // namespace

HidSimulatorProfiles::ImageVersions HidSimulatorProfiles::imageVersions(const QByteArray& image)
{
    // Frames of [length][section][CRC-32]; a section begins with its tag, then four fields of 4
    // bytes and the version's 4 bytes. A later section of a kind takes the earlier one's place.
    constexpr int kVersionAt = 16;
    constexpr int kHeaderSize = 24;
    ImageVersions versions;
    qint64 pos = 0;
    while (image.size() - pos >= 4 + kHeaderSize) {
        const qint64 length = bigEndian32(image, int(pos));
        if (length < kHeaderSize || length > image.size() - pos - 8)
            break;
        const QByteArray header = image.mid(int(pos) + 4, kHeaderSize);
        const QByteArray tag = header.left(4);
        const QString version = versionText(header.mid(kVersionAt, 4));
        if (tag == "OZRQ")
            versions.main = version;
        else if (tag == "ODSP")
            versions.dsp = version;
        pos += length + 8;
    }
    return versions;
}

bool HidSimulatorProfiles::profileFor(const QString& profileName, const QString& nameOverride,
    const QString& plugDelayMs, Profile* profile)
{
    Profile chosen;
    if (profileName == QLatin1String("locked")) {
        chosen.locked = true;
    } else if (profileName == QLatin1String("mismatch")) {
        chosen.mainVersion = QStringLiteral("2.10");
    } else if (profileName == QLatin1String("boot")) {
        chosen.deviceStatus = QStringLiteral("boot mode");
    } else if (profileName == QLatin1String("absent")) {
        chosen.present = false;
    } else if (profileName == QLatin1String("hwmode")) {
        chosen.hardwareMode = true;
    } else if (profileName != QLatin1String("unlocked")) {
        return false;
    }
    if (!nameOverride.isEmpty())
        chosen.name = nameOverride;
    bool ok = false;
    const int delay = plugDelayMs.toInt(&ok);
    chosen.plugDelayMs = ok && delay > 0 ? delay : 0;
    // "absent" with a plug delay: no device at first, then an unlocked one.
    if (profileName == QLatin1String("absent") && chosen.plugDelayMs > 0)
        chosen.present = true;
    *profile = chosen;
    return true;
}

bool HidSimulatorProfiles::sectionNamed(const QString& name, Section* section)
{
    static const std::pair<const char*, Section> names[] = {
        {"main", Section::Main},
        {"dsp", Section::Dsp},
        {"main-preset", Section::MainPreset},
        {"sub-preset", Section::SubPreset},
    };
    return valueNamed(name, names, section);
}

bool HidSimulatorProfiles::blockAt(const QString& text, int* blockId, Section* section)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    Section named = Section::Any;
    if (colon >= 0 && !sectionNamed(text.left(colon), &named))
        return false;
    bool ok = false;
    const int id = text.mid(colon + 1).toInt(&ok);
    if (!ok || id < 0 || id > 255)
        return false;
    *blockId = id;
    *section = named;
    return true;
}

QByteArray HidSimulatorProfiles::meterValues(int count, qint64 elapsedMs)
{
    QByteArray values(count, '\0');
    for (int i = 0; i < count; ++i) {
        // Each meter runs a triangle wave, shifted against its neighbours.
        const qint64 phase = (elapsedMs + i * kMeterSweepMs / count) % (2 * kMeterSweepMs);
        const qint64 up = phase < kMeterSweepMs ? phase : 2 * kMeterSweepMs - phase;
        values[i] = char(up * kMeterMax / kMeterSweepMs);
    }
    return values;
}

std::shared_ptr<HidSimulatorFirmwareResponder> HidSimulatorProfiles::configureDevice(
    const std::shared_ptr<HidSimulatorDeviceResponder>& device, const Profile& profile)
{
    device->setDeviceName(profile.name);
    device->setDeviceStatus(profile.deviceStatus);
    device->setMainFwVersion(profile.mainVersion);
    device->setDspFwVersion(profile.dspVersion);
    device->setPresetFwVersion(profile.presetVersion);
    device->setSpeakerPresets(QByteArrayLiteral("XX0"), QByteArrayLiteral("YY0"));
    device->setSpeakerMode(profile.hardwareMode ? kHardwareMode : kUserMode, 0, 0);
    device->setPin(profile.pin);
    device->setLocked(profile.locked);
    // Each pre-processing EQ on, with its eight bands unused, as a device answers it.
    for (int channel = 0; channel < kPreProcessingChannels; ++channel)
        device->setEq(channel, true, QByteArray(kEqBands * kEqBandLength, '\0'));
    // Firmware uploads are answered; a reboot brings the device back in its main mode.
    auto firmware = std::make_shared<HidSimulatorFirmwareResponder>();
    firmware->setMode(profile.deviceStatus == QLatin1String("boot mode")
            ? HidSimulatorFirmwareResponder::Mode::Boot
            : HidSimulatorFirmwareResponder::Mode::Main);
    firmware->setReboot(HidSimulatorFirmwareResponder::Reboot::ReturnsAfterDelay,
        HidSimulatorFirmwareResponder::kDefaultRebootDelayMs,
        HidSimulatorFirmwareResponder::Mode::Main);
    // A preset uploaded is the one the device reports; a main or DSP section taken, the version
    // of the program's built-in image (no frame carries a section's version). Weak: the device
    // holds the firmware side as its fallback.
    const std::weak_ptr<HidSimulatorDeviceResponder> reported = device;
    firmware->setSectionObserver([reported](Section section, const QByteArray& presetId) {
        const auto target = reported.lock();
        if (!target)
            return;
        const ImageVersions image = builtInImageVersions();
        switch (section) {
        case Section::MainPreset:
        case Section::SubPreset:
            target->setSpeakerPreset(section == Section::SubPreset, presetId);
            break;
        case Section::Main:
            if (!image.main.isEmpty())
                target->setMainFwVersion(image.main);
            break;
        case Section::Dsp:
            if (!image.dsp.isEmpty())
                target->setDspFwVersion(image.dsp);
            break;
        case Section::Any:
            break;
        }
    });
    // The device status follows the firmware side: its boot loader, or a main firmware download
    // under way, says "boot mode".
    firmware->setDeviceStatusObserver([reported](const QString& status) {
        if (const auto target = reported.lock())
            target->setDeviceStatus(status);
    });
    device->setFallback(firmware);
    return firmware;
}

void HidSimulatorProfiles::applyFromEnvironment(HidSimulatorBackend& backend)
{
    if (!qEnvironmentVariableIsSet("ZRQ_SIM_PROFILE"))
        return;
    {
        // Preloaded under a program: nothing reads the record, which would only grow.
        std::lock_guard<std::mutex> lock(backend.mutex);
        backend.keepRecord = false;
    }
    const QString profileName = qEnvironmentVariable("ZRQ_SIM_PROFILE");
    Profile profile;
    if (!profileFor(profileName, qEnvironmentVariable("ZRQ_SIM_NAME"),
            qEnvironmentVariable("ZRQ_SIM_PLUG_MS"), &profile)) {
        std::fprintf(stderr,
            "HidSimulator: unknown ZRQ_SIM_PROFILE \"%s\" (unlocked, locked, mismatch, boot, "
            "absent, hwmode); no device\n",
            qPrintable(profileName));
        return;
    }
    if (!profile.present)
        return;

    auto device = std::make_shared<HidSimulatorDeviceResponder>();
    const auto firmware = configureDevice(device, profile);
    // The cable goes as the device takes a firmware block, a section's end status, after it, or
    // at the status read that closes a section's blocks.
    bool pulledByFault = applyFirmwareUnplugs(*firmware);
    applyReadAfterReturn(*firmware);

    std::lock_guard<std::mutex> lock(backend.mutex);
    // ZRQ_SIM_UNPLUG_AT_FRAME: the cable goes as the device takes its frame of that number
    // (from 1), however long the program took to come so far. (Set here, on the backend being
    // made: HidSimulator's own calls would wait for it.)
    bool unplugAtFrame = false;
    const int frameNumber = qEnvironmentVariableIntValue("ZRQ_SIM_UNPLUG_AT_FRAME", &unplugAtFrame);
    if (unplugAtFrame && frameNumber > 0) {
        backend.faults.atFrame.times = 1;
        backend.faults.atFrameKind = int(HidSimulator::FrameFault::Unplug);
        backend.faults.atFrameNumber = frameNumber;
        pulledByFault = true;
    }
    // Every pull follows one plan: ZRQ_SIM_REPLUG_MS brings the device back; after a pull by one
    // of those switches, ZRQ_SIM_UNPLUG_MS pulls it once more after its return, and without one
    // it pulls it once, counted from the start. ZRQ_SIM_POWER_OFF_AT_PULL: the pull of that
    // number (from 1) switches the device off with it, so that it comes back switched on again.
    backend.cablePlan.replugMs = environmentMs("ZRQ_SIM_REPLUG_MS");
    backend.cablePlan.powerOffAtPull = environmentMs("ZRQ_SIM_POWER_OFF_AT_PULL");
    if (pulledByFault)
        backend.cablePlan.againMs = environmentMs("ZRQ_SIM_UNPLUG_MS");
    else if (environmentMs("ZRQ_SIM_UNPLUG_MS") > 0)
        backend.schedulePullLocked(QString(), environmentMs("ZRQ_SIM_UNPLUG_MS"));
    // ZRQ_SIM_UART_PACE=1: bytes take their wire time, and the device answers on its own
    // thread, as a real one does, rather than inside the host's write.
    backend.uartPace = qEnvironmentVariableIntValue("ZRQ_SIM_UART_PACE") == 1;
    startTranscript(backend);
    // ZRQ_SIM_METERS=still: the meters keep their values.
    if (qEnvironmentVariable("ZRQ_SIM_METERS") == QLatin1String("still"))
        backend.responder = device;
    else
        backend.responder = std::make_shared<MovingMetersResponder>(device);
    const QString path = backend.addBridgeLocked(HidSimulatorBridge());
    if (profile.plugDelayMs > 0) {
        backend.setPluggedLocked(path, false);
        backend.scheduleReplugLocked(path, profile.plugDelayMs);
    }
}
