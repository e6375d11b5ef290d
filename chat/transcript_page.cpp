#include "transcript_page.h"

namespace chat {

// The document's own method: an element of a message named
// "getElementsByTagName" would stand for it.
#define LINK_SCRIPT                                                                                  \
  "window.onload=function(){var a=Document.prototype.getElementsByTagName.call(document,\"a\");"      \
  "for(var i=0;i<a.length;i++){"                                                                     \
  "a[i].onclick=function(){OpenWithE(this.getAttribute(\"href\"));return false;};}};"

// Messages carry markup from the user and the chatbot: the policy lets only
// the link script run (by its hash), style sheets come only from the page's
// folder (no style element in a message; an element's own style attribute
// stays, as packed pictures are sized with it), pictures and sounds only from
// the page's folder (also as "file:///" addresses, which the view serves from
// it, through the picture check), and nothing else loads: a data: address
// would hand its bytes to the engine's decoders unchecked.
const char kPageHeader[] =
    "<!DOCTYPE html>\n"
    "<html><head>\n"
    "<link href=\"conf\" type=\"text/css\" rel=\"Stylesheet\"><meta http-equiv=\"Content-Language\" "
    "content=\"zh-cn\">\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
    "'sha256-/eF0H/6ssJ0c2yhQfz1Zrr6C9NImyO4scI5HfMtn0zE='; style-src-elem 'self'; style-src-attr 'unsafe-inline'; "
    "img-src 'self' file:; media-src 'self' file:; base-uri 'none'; form-action 'none'\"><title></title>"
    "</head><body>";

const char kLinkScript[] = LINK_SCRIPT;

const char kBubbleHead[] =
    "<div class=\"msg\">"
    "<div class=\"usermsg\">"
    "<div class=\"time\">%time%</div>"
    "<div class=\"head_%position%\">"
    "<a href=\"vuva://{%uid%}/\"target=_blank>"
    "<img border=\"0\"src=\"%head%\"width=\"40\"height=\"40\">"
    "</a></div>"
    "<div class=\"nick_%position%\">%nickname%</div>"
    "<div class=\"bubble_%position%\">";
const char kBubbleTail[] =
    "</div>"
    "<div class=\"msgmark_%position%\">"
    "<img border=\"0\"src=\"%msgmark%\">"
    "</div></div></div>";

const char kRecordBoxStart[] = "<div class=\"record\">";
const char kRecordBoxEnd[] = "</div>";

const char kPageTail[] = "<script type=\"text/jscript\">" LINK_SCRIPT "</script></body></html>";

const char kSheetTemplate[] =
    "body{%backgroundconfig% border:0 solid #000;overflow:auto;margin-left:3px;margin-top:3px;"
    "margin-right:3px;margin-bottom:3px;}\n"
    ".msg{clear:both;}\n"
    ".sysmsg{border:1px solid transparent;border-image:url(sysmsg.png) 20 20 20 20 round round;"
    "max-width:400px;font-family:SimHei;font-size:14;color:red;text-align:center;margin:0 auto;}\n"
    ".msgmark_left{margin-top:40px;float:left;}\n"
    ".msgmark_right{margin-top:20px;float:right;}\n"
    ".time{padding:10px 0 0 0;font-family:SimHei;font-size:14;color:gray;text-align:center;"
    "margin-bottom:2px;}\n"
    ".head_left{float:left;margin-bottom:-200px;width:40px;height:40px;border-radius:50%;overflow:hidden;}\n"
    ".head_right{float:right;margin-bottom:-200px;width:40px;height:40px;border-radius:50%;overflow:hidden;}\n"
    ".nick_left{font-family:Microsoft YaHei;float:left;clear:right;margin-left:50px;margin-top:-5px;"
    "width:400px;text-align:left;}\n"
    ".nick_right{font-family:Microsoft YaHei;float:right;clear:left;margin-right:50px;margin-top:-5px;"
    "width:400px;text-align:right;visibility:hidden;}\n"
    ".bubble_right{border:12px solid transparent;padding:0px 10px 5px 5px;max-width:70%;"
    "border-image:url(%right_bubble%) %right_segmentation% fill round stretch;border-image-width:2;"
    "font-family:Microsoft YaHei;float:right;clear:both;margin-top:-10px;margin-right:45px;"
    "margin-bottom:5px;}\n"
    ".bubble_left{border:12px solid transparent;padding:0px 5px 5px 10px;max-width:70%;"
    "border-image:url(%left_bubble%) %left_segmentation% fill round stretch;border-image-width:2;"
    "font-family:Microsoft YaHei;float:left;clear:both;margin-top:5px;margin-left:45px;margin-bottom:5px;}\n"
    // A message's own positions, transforms and margins stay inside its bubble,
    // and a record's inside its box, which takes the height of its floats.
    ".bubble_right,.bubble_left,.sysmsg{contain:paint;}\n"
    ".record{display:flow-root;clear:both;contain:layout paint;}\n"
    "table{table-layout:fixed}\n"
    "body,td,th{color:#000;word-break:break-all;word-wrap:break-word;}\n"
    "::-webkit-scrollbar{width:10px;height:10px;}\n"
    "::-webkit-scrollbar-track{-webkit-box-shadow:inset 0 0 5px rgba(0,0,0,.2);border-radius:0;"
    "background:rgba(0,0,0,.1);}\n"
    "::-webkit-scrollbar-thumb{border-radius:5px;-webkit-box-shadow:inset 0 0 5px rgba(0,0,0,.2);"
    "background:rgba(0,0,0,.2);}\n"
    "::-webkit-scrollbar-thumb:hover{border-radius:5px;-webkit-box-shadow:inset 0 0 5px rgba(0,0,0,.2);"
    "background:rgba(0,0,0,.4);}\n";

const char kTransparentBackground[] =
    "background:#transparent;filter:progid:DXImageTransform.Microsoft.gradient(GradientType ='1',"
    "enabled='true',startColorstr=#AAFFFFFF,endColorstr=#AAFFFFFF);";

const char kColourBackground[] =
    "background-color:%backgroundcolor%;background-attachment:fixed;background-repeat:no-repeat;"
    "background-size:cover;background-image:url(%backgroundpic%);";

}  // namespace chat
