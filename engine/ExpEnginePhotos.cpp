// The two photo sets: the students' and the staff's pictures, written as JPEG
// files under "Extracted Photos" in the GRX folder.
#include "ExpEngine.h"

void ExpEngine::ExportStudentPhotos() { DataSetNotBuilt("Student Photos"); }
void ExpEngine::ExportStaffPhotos() { DataSetNotBuilt("Staff Photos"); }
