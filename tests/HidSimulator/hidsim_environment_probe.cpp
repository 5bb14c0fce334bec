// Started by tst_hidsimulator under a device from the environment (ZRQ_SIM_PROFILE): opens the
// bridge as the program does, enables its UART, sends one request and waits for the answer, then
// prints what the simulator kept of it: "<frames> <reports> <report times> <feature reports>
// <frames since the mark> <1 when answered, else 0>". Given a number of milliseconds, it then
// waits that long and adds what the cable plan did meanwhile: "<pulls> <1 when plugged, else 0>".
// Exits with 1 when there is no bridge to open.
#include "HidSimulator.h"

#include <hidapi.h>

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char* argv[])
{
    hid_device_info* devices = hid_enumerate(0, 0);
    if (!devices)
        return 1;
    hid_device* handle = hid_open(devices->vendor_id, devices->product_id, nullptr);
    hid_free_enumeration(devices);
    const unsigned char uartEnable[] = {0x41, 0x01};
    if (!handle || hid_send_feature_report(handle, uartEnable, sizeof uartEnable) != 2)
        return 1;
    // A Device Info read of the device type.
    const QByteArray frame = QByteArray::fromHex("550003000100ffa7");
    unsigned char report[64] = {};
    report[0] = static_cast<unsigned char>(frame.size());
    for (int i = 0; i < frame.size(); ++i)
        report[1 + i] = static_cast<unsigned char>(frame.at(i));
    if (hid_write(handle, report, sizeof report) != int(sizeof report))
        return 1;
    unsigned char answer[64] = {};
    const int read = hid_read_timeout(handle, answer, sizeof answer, 10000);
    std::printf("%d %d %d %d %d %d", HidSimulator::receivedFrames().size(),
        HidSimulator::writtenReports().size(), HidSimulator::writtenReportTimesUs().size(),
        HidSimulator::featureReportLog().size(), HidSimulator::framesSinceMark(),
        read > 1 && answer[0] > 0 ? 1 : 0);
    hid_close(handle);
    if (argc > 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[1])));
        std::printf(" %d %d", HidSimulator::cablePulls(), HidSimulator::isPlugged() ? 1 : 0);
    }
    std::printf("\n");
    return 0;
}
