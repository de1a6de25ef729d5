package;

/**
 * The light desk's look, put into the page by the desk script itself (with
 * the page's script nonce, so a page with a strict content policy takes it).
 * The desk fills the window: the lists, the conversation and, beside it, who
 * the visitor is; below 960 pixels who the visitor is goes under the
 * conversation, below 640 pixels everything stands in one column, the list
 * on top. ASCII only, as the whole script.
 */
class DeskStyle {
    public static inline var CSS = "
.rd{position:fixed;left:0;top:0;right:0;bottom:0;display:flex;flex-direction:column;
 font:14px/1.4 system-ui,-apple-system,'Segoe UI',Arial,sans-serif;color:#1d2433;background:#eef1f5}
.rd *{box-sizing:border-box}
.rd [hidden]{display:none!important}
.rd button,.rd select,.rd input,.rd textarea{font:inherit}
.rd-bar{display:flex;flex-wrap:wrap;align-items:center;gap:6px 14px;padding:6px 12px;background:#2f4f7f;color:#fff}
.rd-bar h1{font-size:16px;margin:0;font-weight:600}
.rd-state{flex:1 1 14em;min-width:0}
.rd-bar label{display:flex;align-items:center;gap:6px}
.rd-signin{display:flex;flex-wrap:wrap;gap:8px 12px;align-items:flex-end;padding:12px;background:#fff;
 border-bottom:1px solid #c9d1dc}
.rd-signin label{display:flex;flex-direction:column;font-size:13px}
.rd-main{flex:1;display:grid;grid-template-columns:minmax(240px,340px) minmax(0,1fr) minmax(200px,280px);min-height:0}
.rd-lists{display:flex;flex-direction:column;min-height:0;background:#fff;border-right:1px solid #c9d1dc}
.rd-tabs{display:flex;border-bottom:1px solid #c9d1dc}
.rd-panel{flex:1;display:flex;flex-direction:column;min-height:0}
.rd-tabs button{flex:1;border:0;background:#f4f6f9;padding:7px 4px;cursor:pointer;color:inherit}
.rd-tabs button[aria-selected=true]{background:#fff;font-weight:600;box-shadow:inset 0 -3px #2f6fd1}
.rd-tools{display:flex;flex-wrap:wrap;gap:6px;padding:6px}
.rd-list{list-style:none;margin:0;padding:0;overflow-y:auto;flex:1;min-height:0;contain:strict}
.rd-list>li{content-visibility:auto;contain-intrinsic-size:auto 50px}
.rd-row{display:block;width:100%;text-align:left;border:0;border-bottom:1px solid #e3e7ee;background:#fff;
 padding:6px 10px;cursor:pointer;color:inherit}
.rd-row.rd-waiting{background:#fff6dc}
.rd-row[aria-current=true]{background:#d6e4fa}
.rd-row:focus{outline:2px solid #2f6fd1;outline-offset:-2px}
.rd-name{font-weight:600}
.rd-when{float:right;font-size:12px;color:#4a5568;margin-left:6px}
.rd-preview{display:block;font-size:12px;color:#4a5568;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.rd-blockrow{display:flex;flex-wrap:wrap;gap:4px 8px;align-items:center;padding:6px 10px;border-bottom:1px solid #e3e7ee}
.rd-blockrow span{flex:1 1 10em;overflow-wrap:anywhere}
.rd-empty{padding:10px;color:#4a5568;font-style:italic}
.rd-pager{display:flex;align-items:center;gap:6px;padding:6px;border-top:1px solid #e3e7ee;font-size:13px}
.rd-chat{display:flex;flex-direction:column;min-height:0;min-width:0}
.rd-chat-head{display:flex;flex-wrap:wrap;align-items:center;gap:6px;padding:8px 12px;background:#fff;
 border-bottom:1px solid #c9d1dc}
.rd-chat-head h2{font-size:15px;margin:0;flex:1 1 10em;overflow-wrap:anywhere}
.rd-log{list-style:none;margin:0;padding:10px 12px;overflow-y:auto;flex:1;min-height:0}
.rd-log:focus{outline:2px solid #2f6fd1;outline-offset:-2px}
.rd-entry{margin:0 0 8px;padding:6px 10px;border-radius:6px;max-width:85%}
.rd-entry-visitor{background:#fff;border:1px solid #cfd6e0;border-left:5px solid #8a94a6;margin-right:auto}
.rd-entry-operator{background:#dcebff;border:1px solid #a9c6f0;border-right:5px solid #2f6fd1;margin-left:auto}
.rd-meta{font-size:12px;color:#4a5568}
.rd-who{font-weight:600;margin-right:8px}
.rd-entry-operator .rd-who{color:#1a4fa0}
.rd-text{white-space:pre-wrap;overflow-wrap:anywhere}
.rd-note{padding:6px 12px;color:#4a5568}
.rd-answer{position:relative;display:flex;gap:8px;align-items:stretch;padding:8px 12px;background:#fff;border-top:1px solid #c9d1dc}
.rd-typing{padding:0 12px;min-height:1.4em;font-size:12px;font-style:italic;color:#4a5568}
.rd-offer{position:absolute;left:12px;right:12px;bottom:100%;margin:0;padding:0;list-style:none;max-height:16em;
 overflow-y:auto;background:#fff;border:1px solid #8a94a6;box-shadow:0 -2px 8px rgba(0,0,0,.15);z-index:5}
.rd-offer li{padding:4px 8px;cursor:pointer;display:flex;gap:8px;white-space:nowrap;overflow:hidden}
.rd-offer li[aria-selected=true]{background:#d6e4fa}
.rd-offer-name{font-weight:600}
.rd-offer-text{color:#4a5568;overflow:hidden;text-overflow:ellipsis}
.rd-info{background:#fff;border-left:1px solid #c9d1dc;padding:8px 12px;overflow-y:auto;min-height:0;min-width:0}
.rd-info h2{font-size:15px;margin:0 0 6px}
.rd-info h3{font-size:13px;margin:10px 0 4px}
.rd-facts{margin:0;font-size:13px}
.rd-facts dt{font-weight:600;color:#4a5568;margin-top:6px}
.rd-facts dd{margin:0;overflow-wrap:anywhere}
.rd-page-title,.rd-page-url{display:block}
.rd-page-url{font-size:12px;color:#4a5568}
.rd-earlier{list-style:none;margin:0;padding:0}
.rd-earlier-chat{display:block;width:100%;text-align:left;margin:2px 0;font-size:12px}
.rd-confirm{margin-top:6px;padding:6px;background:#fff0f0;border:1px solid #d99}
.rd-confirm p{margin:0 0 6px}
.rd-search{display:flex;flex-wrap:wrap;gap:4px 8px;padding:6px;border-bottom:1px solid #e3e7ee;font-size:12px}
.rd-search label{display:flex;flex-direction:column;flex:1 1 7em;min-width:0}
.rd-search input{min-width:0}
.rd-search .rd-tools{padding:0;flex-basis:100%}
.rd-reach{font-size:12px;padding:4px 8px;margin:0}
.rd-canned{display:flex;flex-direction:column;flex:1;min-height:0}
.rd-hint{font-size:12px;color:#4a5568;margin:6px 10px}
.rd-canned-list{contain:none}
.rd-canned-row{display:flex;flex-wrap:wrap;gap:4px 8px;align-items:center;padding:6px 10px;border-bottom:1px solid #e3e7ee}
.rd-canned-what{flex:1 1 10em;min-width:0}
.rd-canned-form{display:flex;flex-direction:column;gap:6px;padding:8px 10px;border-top:1px solid #c9d1dc}
.rd-canned-form label{display:flex;flex-direction:column;font-size:13px}
.rd-answer textarea{flex:1;min-width:0;min-height:3.2em;resize:vertical}
.rd-sr{position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;clip:rect(0 0 0 0);
 white-space:nowrap;border:0}
@media (max-width:960px){
 .rd-main{grid-template-columns:minmax(240px,340px) minmax(0,1fr);grid-template-rows:minmax(0,1fr) auto}
 .rd-lists{grid-row:1 / span 2}
 .rd-info{grid-column:2;max-height:35vh;border-left:0;border-top:1px solid #c9d1dc}
}
@media (max-width:640px){
 .rd{position:static;min-height:100vh}
 .rd-main{display:flex;flex-direction:column;flex:none}
 .rd-lists{height:40vh;min-height:180px;border-right:0;border-bottom:1px solid #c9d1dc}
 .rd-chat{height:85vh;min-height:340px}
 .rd-info{max-height:none;border-left:0;border-top:1px solid #c9d1dc}
 .rd-entry{max-width:100%}
}
";
}
