#pragma once

// The value slot of a parameter; every value other than the first three selects the default.
enum RVProxyValueType : int {
    RVProxyValueTypeActual = 0,
    RVProxyValueTypeExpected = 1,
    // The initial value when it is not null, else the expected value.
    RVProxyValueTypeInitial = 2,
    RVProxyValueTypeDefault = 3
};
