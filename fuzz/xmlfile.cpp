// The line-oriented XML reader over a SchoolConfig.xml holding the input: every
// element and attribute read as its callers read them, then the settings through
// the readers the run uses (the whole file, the update date and time, the overlap
// days, the global folder).
#include "FuzzSupport.h"
#include "SchoolConfigSetting.h"
#include "SchoolConfigXml.h"
#include "XException.h"
#include "XXmlFile.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Sandbox::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Sandbox& sandbox = fuzz::Sandbox::Get();
    const std::string path = sandbox.WriteFile("out/SchoolConfig.xml", data, size);
    try {
        for (const char* root : {"", "SchoolConfig"}) {
            XXmlFile xml;
            if (xml.Open(XFileSpec(path.c_str()), XString(root))) {
                XString element, name, value;
                while (xml.NextElement(element)) {
                    while (xml.NextAttribute(name, value)) {
                    }
                    xml.SkipLine();
                }
            }
            xml.Close();
        }
        const XFileSpec folder((sandbox.Work() + "out/").c_str());
        XVector<SchoolConfigSetting> settings(5, CompareSchoolConfigSettings);
        ReadSchoolConfigXml(folder, &settings);
        DeleteSchoolConfigSettings(&settings);
        ReadUpdateDate(folder);
        ReadUpdateDateTime(folder);
        ReadOverlapInDays(folder);
        ReadGlobalFolder(folder);
    } catch (const XException&) {
        // A refusal is an answer; only crashes, hangs and leaks are faults here.
    }
    return 0;
}
