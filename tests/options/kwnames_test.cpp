#include <set>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "kwtest.h"
#include "options/optparse.h"

using namespace std::string_literals;
using kwtest::hex;
using kwtest::row;
using kwtest::u8str;
using enum kwtest::via;

namespace {

class NameKeywords : public testing::Test {
protected:
    void SetUp() override { kwtest::resetsettings(); }
    void TearDown() override { kwtest::resetsettings(); }
};

// The left arm IK's default name, typed in a UTF-8 terminal and as Shift-JIS.
const std::string utf8ik = u8str(u8"左腕ＩＫ");
const std::string sjisik = "左腕ＩＫ"_sj;
// A Japanese comment that makes a setup file Shift-JIS.
const std::string sjiscomment = "# "s + "設定"_sj + "\n";

}  // namespace

TEST_F(NameKeywords, CommandLine)
{
    const std::string eleven = u8str(u8"左右左右左右左右左右左");  // 33 bytes
    const std::string elevensjis = "左右左右左右左右左右左"_sj;  // 22 bytes
    const std::string sixteensjis = "左右左右左右左右左右左右左右左右"_sj;  // 32 bytes, not UTF-8
    kwtest::checkrows({
        // A bare keyword: the English name as typed, the Japanese one converted from valid UTF-8.
        {apply, "-nameLAK=" + utf8ik, "nameLAK=\"" + utf8ik + "\" \n",
         {{"nameLAKJ", "8D B6 98 72 82 68 82 6A"}, {"nameLAKE", hex(utf8ik)}}},
        {apply, "-nameLAK=" + sjisik, "nameLAK=\"" + sjisik + "\" \n",
         {{"nameLAKJ", hex(sjisik)}, {"nameLAKE", hex(sjisik)}}},
        {apply, "-namerlkp='leg P'", "nameRLKP=\"leg P\" \n", {{"nameRLKPJ", hex("leg P")}, {"nameRLKPE", hex("leg P")}}},
        // After K any character but E, J or P begins the bare keyword's value.
        {apply, "-nameLLKx", "nameLLK=\"x\" \n", {{"nameLLKJ", hex("x")}, {"nameLLKE", hex("x")}}},
        {skip, "-nameLAK=" + utf8ik, "", {{"nameLAKJ", hex(sjisik)}, {"nameLAKE", hex("arm IK_L")}}},
        // -name...J and -name...E store the value as typed.
        {apply, "-nameLAKJ=" + utf8ik, "nameLAKJ=\"" + utf8ik + "\" \n",
         {{"nameLAKJ", hex(utf8ik)}, {"nameLAKE", hex("arm IK_L")}}},
        {apply, "-nameRAKE=a -nameRAKJ=b -nameLLKE=c -nameLLKJ=d -nameRLKE=e -nameRLKJ=f",
         "nameRAKE=\"a\" \nnameRAKJ=\"b\" \nnameLLKE=\"c\" \nnameLLKJ=\"d\" \nnameRLKE=\"e\" \nnameRLKJ=\"f\" \n",
         {{"nameRAKE", hex("a")}, {"nameRAKJ", hex("b")}, {"nameLLKE", hex("c")}, {"nameLLKJ", hex("d")},
          {"nameRLKE", hex("e")}, {"nameRLKJ", hex("f")}}},
        {apply, "-nameLLKPE=\"g h\" -nameLLKPJ=i -nameRLKPE=j -nameRLKPJ=k",
         "nameLLKPE=\"g h\" \nnameLLKPJ=\"i\" \nnameRLKPE=\"j\" \nnameRLKPJ=\"k\" \n",
         {{"nameLLKPE", hex("g h")}, {"nameLLKPJ", hex("i")}, {"nameRLKPE", hex("j")}, {"nameRLKPJ", hex("k")}}},
        {apply, "-nameRAK=r -nameRLK=s -nameLLKP=t",
         "nameRAK=\"r\" \nnameRLK=\"s\" \nnameLLKP=\"t\" \n",
         {{"nameRAKJ", hex("r")}, {"nameRAKE", hex("r")}, {"nameRLKJ", hex("s")}, {"nameLLKPJ", hex("t")}}},
        // Over-long values: converted whole, then each setting keeps whole characters.
        {apply, "-nameLAK=" + eleven, "nameLAK=\"" + eleven.substr(0, 30) + "\" \n",
         {{"nameLAKE", hex(eleven.substr(0, 30))}, {"nameLAKJ", hex(elevensjis)}}},
        {apply, "-nameRAKE=" + sixteensjis + "-D1", "nameRAKE=\"" + sixteensjis.substr(0, 30) + "\" \n",
         {{"nameRAKE", hex(sixteensjis.substr(0, 30))}, {"Info.displayLevel", "0"}}},

        // Broken-off keywords, in both passes; the unmatched character is read again.
        {apply, "-na", "-na: syntax error. \n", {}},
        {skip, "-namX", "-na: syntax error. \n\nOption error: <X> 58", {}},
        {apply, "-nameX", "-nameX: syntax error. \n\nOption error: <X> 58", {}},
        {apply, "-nameLX", "-nameL: syntax error. \n\nOption error: <X> 58", {}},
        {apply, "-nameRX", "-nameRX: syntax error. \n\nOption error: <X> 58", {}},
        {apply, "-nameLAX", "-nameLAX: syntax error. \n\nOption error: <X> 58", {}},
        {skip, "-nameRA -nameLLX -nameRL", "-nameRA : syntax error. \n-nameLLX: syntax error. \n\nOption error: <X> 58"
                                           "-nameRL\0: syntax error. \n"s, {}},
        // The obsolete keywords do not exist on the command line: S is read as -S.
        {apply, "-nameLS=x", "-nameL: syntax error. \n\nOption error: <x> 78", {}},

        {apply, "-MNREP", "ModelNameReplace = 1 \n", {{"ModelNameReplace", "1"}}},
        {apply, "-MNREP0", "ModelNameReplace = 0 \n", {{"ModelNameReplace", "0"}}},
        {skip, "-MN -MNR -MNRE", "-MN: syntax error. \n-MNR: syntax error. \n-MNRE: syntax error. \n", {}},
        {apply, "-RENUB2", "RenameUpperBody2 = 1 \n", {{"RenameUpperBody2", "1"}}},
        {apply, "-RENUB22", "RenameUpperBody2 = 2 \n", {{"RenameUpperBody2", "2"}}},
        {apply, "-RENUBX", "Illegal option -RENUBX. \n\nOption error: <X> 58", {{"RenameUpperBody2", "0"}}},
        {apply, "-REN -RENU", "Illegal option -REN . \nIllegal option -RENU\0. \n"s, {}},
    });
}

TEST_F(NameKeywords, SetupFiles)
{
    const std::string sixleft = u8str(u8"左左左左左左");  // 18 bytes: 16 are kept
    kwtest::checkrows({
        {file, "-nameLAK=" + utf8ik + "\n", "nameLAK=\"" + utf8ik + "\" \n",
         {{"nameLAKJ", hex(sjisik)}, {"nameLAKE", hex(utf8ik)}, {"setupreadutf8", "255"}}},
        {file, sjiscomment + "-nameLAK=" + sjisik + "\n", "nameLAK=\"" + sjisik + "\" \n",
         {{"nameLAKJ", hex(sjisik)}, {"nameLAKE", hex(sjisik)}, {"setupreadutf8", "0"}}},
        // In a Shift-JIS file only -nameLAKJ converts a valid UTF-8 value.
        {file, sjiscomment + "-nameLAKJ=" + utf8ik + "\n-nameRAKJ=" + utf8ik + "\n",
         "nameLAKJ=\"" + sjisik + "\" \nnameRAKJ=\"" + utf8ik + "\" \n",
         {{"nameLAKJ", hex(sjisik)}, {"nameRAKJ", hex(utf8ik)}, {"setupreadutf8", "0"}}},
        {file, "-nameRAKJ='" + utf8ik + "' -nameRAKE=\"arm R\"\n",
         "nameRAKJ=\"" + sjisik + "\" \nnameRAKE=\"arm R\" \n", {{"nameRAKJ", hex(sjisik)}, {"nameRAKE", hex("arm R")}}},
        {file, "-nameLLKP=p -nameLLKPE=q -nameRLKPJ=r\n", "nameLLKP=\"p\" \nnameLLKPE=\"q\" \nnameRLKPJ=\"r\" \n",
         {{"nameLLKPJ", hex("p")}, {"nameLLKPE", hex("q")}, {"nameRLKPJ", hex("r")}}},
        // 16 bytes cut the sixth character: a UTF-8 file stores the conversion of what is
        // valid, -nameLAKJ the bytes as read; the byte after the kept ones is dropped.
        {file, "-nameLAK=" + sixleft + "\n", "nameLAK=\"" + sixleft.substr(0, 16) + "\" \n"
                                             "Error reading setup file at ('\xA6') (A6) at line 1. \n",
         {{"nameLAKJ", hex("左左左左左"_sj)}, {"nameLAKE", hex(sixleft.substr(0, 16))}}},
        {file, "-nameLAKJ=" + sixleft + "\n", "nameLAKJ=\"" + sixleft.substr(0, 16) + "\" \n"
                                              "Error reading setup file at ('\xA6') (A6) at line 1. \n",
         {{"nameLAKJ", hex(sixleft.substr(0, 16))}}},
        // "=" must follow the keyword directly.
        {file, "-nameLAK x\n",
         "  Option -nameLAK[ ]: could not be recognized. \nError reading setup file at ('x') (78) at line 1. \n",
         {{"nameLAKE", hex("arm IK_L")}}},

        {file, "-namelat=\"abc\"\n", "obsolete oprion: nameLAT=\"abc\" ignored. \n",
         {{"nameLAKJ", hex(sjisik)}, {"nameLAKE", hex("arm IK_L")}}},
        {file, "-namelf=a -NAMERF=b -nameC=c -nameCC=d -nameLA=e\n",
         "obsolete oprion: nameLF=\"a\" ignored. \nobsolete oprion: nameRF=\"b\" ignored. \n"
         "obsolete oprion: nameC=\"c\" ignored. \nobsolete oprion: nameCC=\"d\" ignored. \n"
         "obsolete oprion: nameLA=\"e\" ignored. \n",
         {}},
        {file, "-nameLT0=f -nameRT2=g -nameLSP=h -nameRWT=i -nameGV=j -nameMT=k -nameLB=l\n",
         "obsolete oprion: nameLT0=\"f\" ignored. \nobsolete oprion: nameRT2=\"g\" ignored. \n"
         "obsolete oprion: nameLSP=\"h\" ignored. \nobsolete oprion: nameRWT=\"i\" ignored. \n"
         "obsolete oprion: nameGV=\"j\" ignored. \nobsolete oprion: nameMT=\"k\" ignored. \n"
         "obsolete oprion: nameLB=\"l\" ignored. \n",
         {}},
        {file, "-nameLT3=\n",
         "  Option -nameLT[3]: could not be recognized. \nError reading setup file at ('3') (33) at line 1. \n"
         "Error reading setup file at ('=') (3D) at line 1. \n",
         {}},
        {file, "-nameLLX\n", "  Option -nameLL[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n",
         {}},
        {file, "-naX\n", "  Option -na[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n", {}},

        {file, "-mnrep= 4\n", "ModelNameReplace = 4 \n", {{"ModelNameReplace", "4"}}},
        {file, "-MNREX\n", "  Option -MNRE[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n",
         {}},
        {file, "-RENUB2 -RENUB2 2\n", "RenameUpperBody2 = 1 \nRenameUpperBody2 = 2 \n", {{"RenameUpperBody2", "2"}}},
        {file, "-RENX\n", "  Option -REN[X]: could not be recognized. \nError reading setup file at ('X') (58) at line 1. \n",
         {}},
    });
}

TEST_F(NameKeywords, SetupFileEchoFollowsTheConsole)
{
    const std::string text = "-nameLAK=" + utf8ik + "\n";
    japaneseuser = 0xFF;
    EXPECT_EQ(kwtest::run(file, text), "nameLAK=\"" + utf8ik + "\" \n");
    sjisconsole = 0xFF;
    EXPECT_EQ(kwtest::run(file, text), "nameLAK=\"" + sjisik + "\" \n");
    japaneseuser = 0;
    EXPECT_EQ(kwtest::run(file, text), "nameLAK=\"" + utf8ik + "\" \n");
    // The command line always shows the English name.
    japaneseuser = 0xFF;
    EXPECT_EQ(kwtest::run(apply, "-nameLAK=" + utf8ik), "nameLAK=\"" + utf8ik + "\" \n");
}

// Every keyword path of every family is defined in one table only.
