// ParamKey: a named constant of the command-line vocabulary (commands, parameters,
// groups, option values). Every constant is created before main runs, in the order
// of ParamKeyList.h, and registered by name in a process-wide set; nothing looks
// keys up there, the behaviour of the program depends on the texts only.
// Comparisons against a key are exact and case-sensitive (QString equality).
#pragma once

#include <QString>

class ParamKey
{
public:
    explicit ParamKey(const char* text);

    operator const QString&() const { return name; }

    QString name;   // the constant's text
    int id;         // creation order, from 0
};

bool operator==(const QString& text, const ParamKey& key);
bool operator==(const ParamKey& key, const QString& text);
bool operator!=(const QString& text, const ParamKey& key);
bool operator!=(const ParamKey& key, const QString& text);

// Number of distinct texts in the registry (the twin texts count once).
int paramKeyRegistrySize();

namespace Key {
#define KORVATH_PARAM_KEY(ident, text) extern const ParamKey ident;
#include "ParamKeyList.h"
#undef KORVATH_PARAM_KEY
}
