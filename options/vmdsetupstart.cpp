// The vmdsetup.ini step of start-up: the learned twist axes of a model from the
// program's folder, or the built-in axes when none are read. A source of its own,
// so that a program calling only twistaxesstartup() does not link the reader.
#include <cstdio>
#include <string>

#include "options.h"
#include "support/support.h"

int vmdsetupstartup()
{
    vmdsetupgiven = 0;
    std::string path = std::string(exedir) + "vmdsetup.ini";
    int rc = vmdsetupreadpath(path.c_str());
    if (rc != 0) {
        std::u16string pathW = std::u16string(exedirW) + u"vmdsetup.ini";
        rc = vmdsetupreadpathW(pathW.c_str());
    }
    if (rc != 0) {
        twistaxesstartup();
        return rc;
    }
    vmdsetupgiven = 0xFF;
    if (japaneseuser != 0 && sjisconsole != 0)
        std::printf("%sさんモデルセットアップ \n"_sj, vmdsetupmodelname);
    else
        std::printf("Converting setup: Model read from vmdsetup.ini \n");
    return 0;
}
