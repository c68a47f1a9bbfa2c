/*
 * Gives the base task's defaults (no progress, a failing run, a list load that only logs "Not set
 * up yet.") and its progress signals, plus a bounded printf-style helper.
 */
#include "AppTaskBase.h"

#include "LogManager.h"
#include "MessageTag.h"

#include <cstdarg>
#include <cstdio>

AppTaskBase::AppTaskBase()
    : QObject(nullptr),
      logger(LogManager::instance()),
      setupSteps(0),
      lookupTableSteps(0),
      importSteps(0),
      periodAttendanceSteps(0),
      dailyAttendanceSteps(0),
      progressTotal(0)
{
}

AppTaskBase::~AppTaskBase() = default;

int AppTaskBase::ProgressSize(int) { return 0; }

bool AppTaskBase::Run(ParamMap, int) { return false; }

bool AppTaskBase::LoadList(void*, const QString&, const ParamMap&, int)
{
    return NotSetUpYet(QStringLiteral("AppTaskBase::LoadList"));
}

AppTaskBase* AppTaskBase::CreateInstance() { return new AppTaskBase(); }

void AppTaskBase::StartProgress(int total) { emit writeProgress(MessageTag::startProgress, total); }

void AppTaskBase::EndProgress() { emit writeProgress(MessageTag::endProgress, -1); }

bool AppTaskBase::NotSetUpYet(const QString& method)
{
    emit writeLog(3, QStringLiteral("Not set up yet."), method);
    return false;
}

int formatToBuffer(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most kFormatBufferSize bytes including the NUL and returns the length
    // the whole text would need, or a negative value that passes through unchanged.
    const int length = std::vsnprintf(buffer, kFormatBufferSize, format, args);
    va_end(args);
    // A needed length of 1024 would take 1025 bytes with its NUL, so the text was cut and -1 is
    // returned.
    if (length >= kFormatBufferSize)
        return -1;
    return length;
}
