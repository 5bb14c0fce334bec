#pragma once

#include <QObject>
#include <QString>

// Names of the documents that ship beside the program, for the user interface. The class only
// carries the enum; QML reads its enumerators and cannot create it.
class RVQuilConstants : public QObject
{
    Q_OBJECT

public:
    enum RVQuilConstantString {
        RVQuilConstant_EmptyString = 0,
        RVQuilConstant_EULAFile = 1,
        RVQuilConstant_LicenseFile = 2,
        RVQuilConstant_UserGuide_En = 3,
        RVQuilConstant_UserGuide_Fr = 4,
        RVQuilConstant_UserGuide_Jp = 5,
    };
    Q_ENUM(RVQuilConstantString)

    // Where the key of the recovery codes is read from the program's settings store; the
    // program never writes it. A missing or empty value gives the default.
    static constexpr char kRecoverySettingsGroup[] = "RecoverySettings";
    static constexpr char kRecoveryKeyName[] = "RecoveryKey";
    static constexpr char kDefaultRecoveryKey[] = "ORVI-QUIL-RECOVERY-KEY";

    explicit RVQuilConstants(QObject* parent = nullptr) : QObject(parent) { }

    // The document name of an RVQuilConstantString value; the empty text for any other value.
    static const QString& getString(int value);
};
