#pragma once

// The typed side of the device-side manager's connection table: each part as its own class and
// the connection of one row. A row is compiled against the classes of its two parts, so that
// naming a member of another part, or a slot whose arguments do not fit its signal, is a build
// error rather than a connection missing at run time.

#include "QuilScreenController.h"
#include "RVDistantVersionNotifier.h"
#include "ZrqController.h"
#include "ZrqController_CompressorSettings.h"
#include "ZrqController_DelaysSettings.h"
#include "ZrqController_DeviceInfo.h"
#include "ZrqController_EqSettings.h"
#include "ZrqController_GainsSettings.h"
#include "ZrqController_PatchSettings.h"
#include "ZrqController_SpeakerSettings.h"
#include "ZrqController_SpecificFunctions.h"
#include "ZrqFirmwareUpdateController.h"
#include "ZrqManager.h"
#include "ZrqModel.h"
#include "ZrqStateMachine.h"

template<ZrqManager::Connection::Part part>
auto ZrqManager::typedPart() const
{
    using Part = Connection::Part;
    if constexpr (part == Part::Controller)
        return m_controller;
    else if constexpr (part == Part::Model)
        return m_model;
    else if constexpr (part == Part::DeviceInfo)
        return m_controller->deviceInfo();
    else if constexpr (part == Part::Gains)
        return m_controller->gains();
    else if constexpr (part == Part::Delays)
        return m_controller->delays();
    else if constexpr (part == Part::Patch)
        return m_controller->patch();
    else if constexpr (part == Part::Eq)
        return m_controller->eq();
    else if constexpr (part == Part::Compressor)
        return m_controller->compressor();
    else if constexpr (part == Part::Speaker)
        return m_controller->speaker();
    else if constexpr (part == Part::SpecificFunctions)
        return m_controller->specificFunctions();
    else if constexpr (part == Part::FirmwareUpdate)
        return m_controller->firmwareUpdateController();
    else if constexpr (part == Part::StateMachine)
        return m_stateMachine;
    else if constexpr (part == Part::ScreenController)
        return m_screenController;
    else {
        static_assert(part == Part::Notifier, "a part without its class");
        return m_notifier;
    }
}

template<ZrqManager::Connection::Part sender, auto signal, ZrqManager::Connection::Part receiver,
    auto slot>
QMetaObject::Connection ZrqManager::connectRow(const ZrqManager& manager)
{
    return QObject::connect(
        manager.typedPart<sender>(), signal, manager.typedPart<receiver>(), slot);
}
