#pragma once
// nvo_public_function: the payroll libraries' utility object for files,
// folders, disks, strings, the printer paper size, file times, the logon
// name, window centring and the program's location. Every function reports
// failure through its result alone (false, a null string, 0, 4294967295)
// and shows nothing; only uf_about shows a box.
//
// Positions and lengths count bytes of the code page 936 text, a
// double-byte character counting 2, from 1. A search never matches at the
// trail byte of a double-byte character.
#include <cstdint>
#include <vector>

#include "host/core/external.h"
#include "host/core/object.h"

namespace paydesk {

class nvo_public_function : public host::PowerObject {
public:
    // Results that may be null are Values; arguments that may be null too.
    host::Value uf_string_rightpos(const host::Value& as_string1, const host::Value& as_string2,
                                   const host::Value& al_start, const host::Value& ab_overendpos);
    host::Value uf_file_setattributes(const host::Value& as_filename, const host::Value& as_fileattributes);
    host::Value uf_file_getattributes(const host::Value& as_filename);
    host::Value uf_directory_create(const host::Value& as_pathname);
    host::Value uf_directory_getcurrent();
    host::Value uf_file_isavailable(const host::Value& as_filename);
    host::Value uf_file_move(const host::Value& as_existingfilename, const host::Value& as_newfilename,
                             const host::Value& ab_securitymode);
    host::Value uf_file_copy(const host::Value& as_existingfilename, const host::Value& as_newfilename,
                             const host::Value& ab_securitymode);
    host::Value uf_directory_remove(const host::Value& as_pathname);
    host::Value uf_file_delete(const host::Value& as_filename, const host::Value& ab_securitymode);
    host::Value uf_file_rename(const host::Value& as_oldfilename, const host::Value& as_newfilename);
    host::Value uf_directory_isavailable(const host::Value& as_pathname);
    host::Value uf_string_replaceall(const host::Value& as_string1, const host::Value& as_string2,
                                     const host::Value& as_string3);
    host::Value uf_printer_setpapersize(const host::Value& ai_width, const host::Value& ai_height,
                                        const host::Value& ai_orient);
    host::Value uf_file_getdatetime(const host::Value& as_filename, const host::Value& ai_mode);
    host::Value uf_disk_getfreespace(const host::Value& as_rootpathname);
    host::Value uf_directory_gettemp();
    host::Value uf_directory_getwindows();
    host::Value uf_directory_getsystem();
    host::Value uf_disk_getvolumename(const host::Value& as_rootpathname);
    host::Value uf_disk_getserialnumber(const host::Value& as_rootpathname);
    host::Value uf_disk_gettype(const host::Value& as_rootpathname);
    host::Value uf_disk_getcdrom();
    host::Value uf_disk_getavailable();
    host::Value uf_system_getlogonname();
    void uf_window_center(const host::Value& aw_window);
    host::Value uf_application_getlocation();
    host::Value uf_application_getfilename();
    void uf_about();

    // Events: create runs constructor, destroy runs destructor (which has no script).
    int32_t create();
    int32_t destroy();
    int32_t constructor();

    // The external declarations of the class, under their member names.
    static const std::vector<host::ExternalDecl>& externals();
    // Calls one of them by its member name.
    host::Value external(std::string_view member, host::Args& args);
};

}  // namespace paydesk
