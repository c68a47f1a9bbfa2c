// The writer's configuration record. The configuration-change test, the update
// file and the attendance cache join this file and GRXWriterAttendance.cpp.
#include "GRXWriter.h"

#include "SchoolConfigXml.h"

void GRXWriter::WriteSchoolConfig() {
    // 1. The fourteen settings, each replacing the record read at the start.
    // The dates are recorded one day early, so the next update overlaps this one.
    XDate date = updateDate;
    if (date == XDate() || date == XDate(0)) date = updateDateTime.date;
    if (date != XDate()) date.Subtract(0, 0, 1);
    XString dateText = date.Format(kSchoolConfigDatePattern);

    XString dateTimeText;
    if (updateDateTime.date != XDate()) {
        XDateTime dateTime(updateDateTime);
        dateTime.Subtract(0, 0, 1, 0, 0, 0, 0);
        dateTimeText = dateTime.Format(kSchoolConfigDateTimePattern);
    }

    PutSchoolConfigSetting(&configSettings, MakeSISSetting(sisName));
    PutSchoolConfigSetting(&configSettings, MakeLastBridgeVersionSetting(RunParam("appVersion_")));
    PutSchoolConfigSetting(&configSettings, MakeLastSchoolNumberSetting(schoolNumber));
    PutSchoolConfigSetting(&configSettings, MakeLastDistrictSetting(district));
    PutSchoolConfigSetting(&configSettings, MakeLastSchoolYearSetting(schoolYear));
    PutSchoolConfigSetting(&configSettings, MakeLastDSNSetting(*GetDataSource()));
    PutSchoolConfigSetting(&configSettings, MakeLastMasterFileSetting(masterFile.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeLastMasterFolderSetting(masterFolder.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeLastSecurityFileSetting(securityFile.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeGlobalFolderSetting(globalFolder.GetPath()));
    PutSchoolConfigSetting(&configSettings, MakeUpdateDateSetting(dateText));
    PutSchoolConfigSetting(&configSettings, MakeUpdateDateTimeSetting(dateTimeText));
    PutSchoolConfigSetting(&configSettings, MakeOverlapInDaysSetting(overlapDays));
    PutSchoolConfigSetting(&configSettings, MakeLastBridgeLogLevelSetting("7"));

    // 2., 3.
    WriteSchoolConfigXml(grxFolder, &configSettings);
    DeleteSchoolConfigSettings(&configSettings);
}
