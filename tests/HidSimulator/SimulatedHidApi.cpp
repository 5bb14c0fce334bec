// The hidapi functions the program calls, answered by the simulator. The declarations come
// from the real header, so the signatures cannot drift from the library they stand in for. Each
// counts the CPU time it takes on its caller's thread as the simulator's.
#pragma GCC visibility push(default)
#include <hidapi.h>
#pragma GCC visibility pop

#include "HidSimulatorBackend.h"
#include "HidSimulatorCallerCpu.h"

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the backend's work that it has to cover.
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().init();
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().exit();
}

// As in hidapi, an id of 0 matches any vendor or product, and the caller gives the list back
// through hid_free_enumeration.
struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(
    unsigned short vendor_id, unsigned short product_id)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().enumerate(vendor_id, product_id);
}

// Whatever the caller needs from the list, such as the ids for hid_open, must be read before this
// call.
void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs)
{
    const HidSimulatorCallerCpu::Call call;
    HidSimulatorBackend::instance().freeEnumeration(devs);
}

// A null serial_number selects by the two ids alone.
HID_API_EXPORT hid_device* HID_API_CALL hid_open(
    unsigned short vendor_id, unsigned short product_id, const wchar_t* serial_number)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().open(vendor_id, product_id, serial_number);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int nonblock)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().setNonblocking(dev, nonblock);
}

// With 0 milliseconds this only polls; a lost bridge gives -1 at once instead of waiting out the
// time.
int HID_API_EXPORT HID_API_CALL hid_read_timeout(
    hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().readTimeout(dev, data, length, milliseconds);
}

// The first byte is both report id and count of UART bytes, 1 to 63: an 8-byte frame travels as a
// 64-byte report starting with 8.
int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().write(dev, data, length);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(
    hid_device* dev, const unsigned char* data, size_t length)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().sendFeatureReport(dev, data, length);
}

// The caller puts the report id in data[0] beforehand; id 0x50 with a 64-byte buffer returns 9,
// the report's own length.
int HID_API_EXPORT HID_API_CALL hid_get_feature_report(
    hid_device* dev, unsigned char* data, size_t length)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().getFeatureReport(dev, data, length);
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev)
{
    const HidSimulatorCallerCpu::Call call;
    return HidSimulatorBackend::instance().error(dev);
}

// A handle is closed even after its bridge has gone, and a bridge that returns needs a new
// hid_open.
void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
    const HidSimulatorCallerCpu::Call call;
    HidSimulatorBackend::instance().close(dev);
}

} // extern "C"
