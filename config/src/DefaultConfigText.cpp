// config/DefaultConfigText.cpp - the configuration text used when no configuration file exists,
// and the header of a file written without any loaded text.
#include "config/ConfigFile.h"

namespace {
// Supplies two constant texts through two accessors: a full, remarked configuration and a short
// header. The literal is raw, so everything up to the closing )CFG" is content, including the line
// break right after the opening bracket, which makes the first line empty. Key lines have to start
// in the first column, because by the text's own rule a leading blank stops the reading. Keys
// standing behind // set nothing and only show the option with a sample value. loadoffice has to
// stay ahead of loadplaintext, since the key applier looks at the office switch while it handles
// the plain-text key.
const char kDefaultText[] = R"CFG(
// Kavrin configuration file
config-version 170

// Each line holds a key, blanks and a value. Lines beginning with // are remarks,
// and so is everything between a line beginning with /* and a line ending with */.
// A value may end in a remark: "dragspeed 120 // a bit faster".
// Keys of settings are written "yes" or "no" (also read: true, on, false, off).
// Do not begin a line with a blank or a TAB: reading stops at such a line.
// Kavrin rewrites this file in place when settings change (see saveConfigOnExit):
// changed lines are replaced, all other lines and remarks stay as they are.

// ===== configuration file, bookmarks =====

// linux mode: fonts and defaults for running under WINE on Linux or Mac.
// "default" decides by the name of the executable (kavrin-linux.exe, knlx.exe).
linux default

// save changed settings when the program ends, and on CTRL+S.
saveConfigOnExit yes
saveConfigOnCtrlS yes

// reload this file automatically when it was changed outside Kavrin.
// autoloadconfig yes

// new bookmarks go to the bottom of the bookmark list.
addbmbottom no

// the bookmark set opened at start (1..9).
startbmset 1

// a central folder for bookmarks of URLs ("forurls") or of everything ("always").
// $kavrinhome stands for the folder of kavrin.exe.
// centralbookdir $kavrinhome\kavrinbook
// centralbookuse forurls

// check the bookmark files of all sets at start-up.
// checkbookfiles yes

// searching far away bookmarks: 0 off, 1 ask, 2 allowed.
// farbooksearch 2

// ===== loading and reload =====

// the safe load limit in megabytes. "default" computes it from the memory.
maxload default

// the memory cache of loaded files in megabytes, at least 200.
maxcache default

// load only files whose names contain one of these parts.
usefilemask no
filemask .cpp .hpp .txt

// load only from folders matching this mask ("!" excludes).
usedirmask no
dirmask !\tmp

// apply both masks also to the folder given at start-up.
startuploadfilter no

// what is loaded from folders.
loadoffice no
loadplaintext yes
loadsub yes
loadzips no
loadxzips no
utf8decode yes
loadwchar no
loadhidden no
loadbin no

// dropped files are appended to the loaded texts.
appenddragdrop no

// load files directly, without the snapshot stream.
// fastload no

// reload changed files when a view is activated.
autoreload no
f5reloadscurrent no
limitautoreload no
autoreloadmask mywork\core mywork\gui
reloaddelayonsize no
reloaddelaysizemb 0
snapautoreload no

// the longest time in seconds a reload scan may take.
reload-scan-max-time 15

// file monitor: the longest wait in ms between checks.
// filemonwait 5000
// filemonoptions bottom

// ===== scrolling, mouse and fonts =====

softscrollenable yes
noassistuserblank yes
enableHorizontalSurf yes
scrollfactor 1
dragspeed 100
motionfilter 1
scrollall yes

// surfing sensitivity when dragging (1..50).
// vsurfsensitivity 3
// hsurfsensitivity 6

// double click expands the view, by this weight in percent (10..50).
doubleclickexpand yes
// expandweight 20

// cursor blink period in ms (1000..5000).
cursorblinkspeed 1000

// fonts: name,width,height,weight,linespacing[,pitchfamily,quality,precision,charset]
// "default" uses the built-in font.
mainfont default
usemainfont2 no
mainfont2 default
bookfont default
usebookfont2 no
bookfont2 default
menufont default

// use the second main font on screens at least this wide (pixels); 0 off.
autoselectfont2 0

// a fixed tab size for all texts; "default" guesses it per text.
tabsize default

// frame: master (one frame window), isolated (separate windows) or overscan.
framemode default

// frame area "x:y:width:height" and space "vertical:horizontal" or
// "top:right:bottom:left"; "default" chooses them from the screen.
area default
space default

// start with a single centred view.
startlean no

// window borders in pixels.
// border 0,0

// the sidebar and its transparency in percent (0..85).
showsidebar yes
sidebarpermanent no
// sidebartrans 20

// gaps between views.
usegaps no
gapsize 30

// ===== searching =====

// defaults of new views.
autofilter yes
casesearch no
searchseq yes
markcase no
accentsearch yes
allowops yes
punctsearch yes
oneclicksearch no
highresultline no
markexcluded no

// the delay in ms between typing and searching.
searchdelay 800

// the delay of a one click search in ms.
oneclicksearchdelay 300

// reset the find mask after so many ms; 0 off.
autoresetfind 0

// a filter with a single hit goes straight to it.
// exitfilteronsinglehit yes
// extrahighlightsinglehit yes

// CTRL+F opens the filter; keys and wheels that jump between results.
// filteronctlf no
// jumpresultsbyctrlcursor yes
// jumpresultsbyshiftmwheel no
// jumpresultsbylbuttonmwheel no

// searching the bookmarks under the mouse after so many ms; -1 blocks it.
enableMouseBookDelay no
mousebookdelay 3000

// the word under the mouse stays highlighted for so many ms (0 off),
// and is highlighted after a delay of so many ms.
wordshowtime 1500
wordshowdelay 0
localhighlight no

// suggestions while typing.
autosuggest yes
savesuggest yes
globaldict no

// ===== editing =====

oneclickedit no
doubleclicksave no
hieditres yes
autoinsert no
blanktabs no
autoindent no
freecursor no
popupexteditor no

// the external editor; %s is the file name.
runeditor notepad.exe %s

// ===== general =====

assist yes
esccloseapp yes
appexitask no
textoverbook no
bookmarktabsize yes
oneclickresize yes
loadrelnames yes
showspeed yes
showmiles no
scrollnobook no
historymaxsteps 15
trimoncopy yes
trimkeepfirst yes
loadshow yes
loadshowfull no

// user hotkeys.
// userkeys yes

// ===== clipboard =====

clipLoadTop yes
clipLoadBottom no
clipAppendUseSeparator no
enableClipAutomation no

// the find and path masks that views 1..3 run on every clipboard change.
view1clipfind $clipline
view2clipfind class *$clipline NOT ;
view3clipfind ::$clipline
view1clippath
view2clippath
view3clippath

// the line between appended clipboard texts.
separatorline ----------------------------------------
clipaddsep no
clipallowdups no
clipreloadtop yes
clipreloadbottom no
clipminlines 1

// clipboard read delays in ms: initial, fallback, maximum; e.g. 0,200,500.
clipautodelay default

// ms added to the stamp of own clipboard writes.
// clipwritedelay 750

// look for file names and URLs in clipboard texts.
// scanclipurl no

// ===== network text =====

netTextReceive no
netTextReceivePort 21323
netTextLines 3000
netTextCharsPerLine 1000
netRawAutoLF no

// the receiver listens on 127.0.0.1 only; "netTextOpen yes" opens it to all addresses, so that
// other machines can send. Then any sender may write into the network text, unless
// netTextAllow lists the sender addresses taken (comma separated, 127.0.0.1 is always taken).
// netTextOpen no
// netTextAllow 192.168.1.20,192.168.1.21

// ===== web access =====

// proxy as host:port, e.g. webproxy proxy.example.com:8080
webproxy
webtimeout 500
webdllimit 10

// keep downloaded files in the disk cache: yes, no or ask.
// cachetodisk ask
// cachepath c:\temp

// password of anonymous ftp logins.
// ftpanonpassword qzv481@

// ===== block context display =====

usectx yes
usectxlines 1000

// ===== syntax colours (RGB as 6 hex digits) =====

color shl-keys1   0000D0
color shl-keys2   0000D0
color shl-keys3   0000D0
color shl-keys4   0000D0
color shl-keys5   0000D0
color shl-keys6   F06000
color shl-remarks 008060
color shl-strings 707070

/*
Own syntax colouring for further file types: a <Language> block names the
language and its extensions, its remark markers and up to six keyword groups
keys1 .. keys6 (colours shl-keys1 .. shl-keys6). Write &amp; &lt; &gt; for & < >.
opt="nocase" compares the keywords without case, extends="xml" adds them to
the colouring of XML-style texts. A block may stand anywhere in this file,
but must not be inside a remark block like this one.

<Language name="lua" ext="lua" commentLine="--" commentStart="--[[" commentEnd="]]">
   <Keywords name="keys1">and break do else elseif end for function if in
      local not or repeat return then until while</Keywords>
   <Keywords name="keys2">false nil true</Keywords>
</Language>

<Language name="basic" ext="bas vbs" commentLine="'" opt="nocase">
   <Keywords name="keys1">dim if then else end sub function for next
      while wend select case &lt;&gt;</Keywords>
</Language>
*/
)CFG";

// The adjacent literals join into one string of four lines, each ended by CR LF like the lines
// cstore writes, whereas the raw text above is written with plain line breaks. The last line is
// empty, so whatever is appended starts in the first column, where a key has to stand. A row that
// cstore appends brings another CR LF in front of itself, which adds one more empty line before
// the key. Any line added here needs its own \r\n, or it runs together with the next one.
const char kNewFileHeader[] =
    "// Kavrin configuration file, https://kavrin.org\r\n"
    "\r\n"
    "config-version 160\r\n"
    "\r\n";
}  // namespace

// Hands out the constant itself, not a copy: the pointer is the same on each call, stays valid for
// the whole run, and must be neither freed nor written to. Code that cuts lines apart in place
// needs its own copy first. The text ends with a zero byte, so its length comes from strlen. The
// port given for netTextReceivePort, 21323, is also the replacement applySideEffects stores for an
// unusable port, so the two numbers should be changed together.
const char* defaultConfigText() { return kDefaultText; }

// The same ownership rules hold as for defaultConfigText: constant storage, nothing to free,
// nothing to modify. The array has internal linkage, so this function is the way for other files
// to reach it. The header carries no settings besides the version line.
const char* newConfigFileHeader() { return kNewFileHeader; }
