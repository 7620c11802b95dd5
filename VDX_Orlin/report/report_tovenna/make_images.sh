#!/bin/sh
# Draws the co-branded sheet's chart backgrounds (img_edit/) and pictures
# (img/) with wkhtmltoimage; the report code puts the patient's dots on the
# charts. Run from this folder after changing a chart.
set -e
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# FMD by age: age 20..70 years over x 80..580, FMD 0..16.5 % over y 335..5.
cat > "$tmp/fmd.html" <<'HTML'
<html><head><meta charset="utf-8"/></head><body style="margin:0;background:#fff">
<svg xmlns="http://www.w3.org/2000/svg" width="620" height="380" font-family="IPAGothic, sans-serif" font-size="14">
  <rect x="80" y="5" width="500" height="330" fill="#f4f8fb" stroke="#004e82"/>
  <polygon points="80,5 580,5 580,195 80,115" fill="#d8efd8"/>
  <polygon points="80,115 580,195 580,255 80,175" fill="#fff3c8"/>
  <polygon points="80,175 580,255 580,335 80,335" fill="#fbdada"/>
  <g stroke="#b8c8d8" stroke-width="1">
    <line x1="180" y1="5" x2="180" y2="335"/><line x1="280" y1="5" x2="280" y2="335"/>
    <line x1="380" y1="5" x2="380" y2="335"/><line x1="480" y1="5" x2="480" y2="335"/>
    <line x1="80" y1="85" x2="580" y2="85"/><line x1="80" y1="165" x2="580" y2="165"/>
    <line x1="80" y1="245" x2="580" y2="245"/>
  </g>
  <g text-anchor="middle" fill="#333">
    <text x="80" y="355">20</text><text x="180" y="355">30</text><text x="280" y="355">40</text>
    <text x="380" y="355">50</text><text x="480" y="355">60</text><text x="580" y="355">70</text>
    <text x="330" y="376">年齢（歳）</text>
  </g>
  <g text-anchor="end" fill="#333">
    <text x="74" y="339">0</text><text x="74" y="249">4.5</text><text x="74" y="169">8.5</text>
    <text x="74" y="89">12.5</text><text x="74" y="14">16.5</text>
  </g>
  <text x="18" y="170" fill="#333" transform="rotate(-90 18 170)" text-anchor="middle">FMD（%）</text>
  <text x="570" y="30" text-anchor="end" fill="#2d6b2d">良好</text>
  <text x="570" y="235" text-anchor="end" fill="#8a6d00">注意</text>
  <text x="570" y="320" text-anchor="end" fill="#a33">要精査</text>
</svg></body></html>
HTML

# Blood pressure: diastolic 60..120 mmHg over x 80..505, systolic 200..110 mmHg over y 15..330.
cat > "$tmp/pressure.html" <<'HTML'
<html><head><meta charset="utf-8"/></head><body style="margin:0;background:#fff">
<svg xmlns="http://www.w3.org/2000/svg" width="540" height="370" font-family="IPAGothic, sans-serif" font-size="14">
  <rect x="80" y="15" width="425" height="315" fill="#fbdada" stroke="#004e82"/>
  <rect x="80" y="155" width="283" height="175" fill="#fde6c8"/>
  <rect x="80" y="225" width="212" height="105" fill="#fff3c8"/>
  <rect x="80" y="260" width="141" height="70" fill="#d8efd8"/>
  <g stroke="#b8c8d8">
    <line x1="151" y1="15" x2="151" y2="330"/><line x1="221" y1="15" x2="221" y2="330"/>
    <line x1="292" y1="15" x2="292" y2="330"/><line x1="363" y1="15" x2="363" y2="330"/>
    <line x1="434" y1="15" x2="434" y2="330"/>
    <line x1="80" y1="85" x2="505" y2="85"/><line x1="80" y1="155" x2="505" y2="155"/>
    <line x1="80" y1="225" x2="505" y2="225"/><line x1="80" y1="295" x2="505" y2="295"/>
  </g>
  <g text-anchor="middle" fill="#333">
    <text x="80" y="348">60</text><text x="151" y="348">70</text><text x="221" y="348">80</text>
    <text x="292" y="348">90</text><text x="363" y="348">100</text><text x="434" y="348">110</text>
    <text x="505" y="348">120</text><text x="292" y="366">拡張期血圧（mmHg）</text>
  </g>
  <g text-anchor="end" fill="#333">
    <text x="74" y="334">110</text><text x="74" y="264">130</text><text x="74" y="229">140</text>
    <text x="74" y="159">160</text><text x="74" y="89">180</text><text x="74" y="19">200</text>
  </g>
  <text x="18" y="172" fill="#333" transform="rotate(-90 18 172)" text-anchor="middle">収縮期血圧（mmHg）</text>
  <text x="150" y="320" text-anchor="middle" fill="#2d6b2d">正常</text>
  <text x="256" y="250" text-anchor="middle" fill="#8a6d00">高値</text>
  <text x="327" y="200" text-anchor="middle" fill="#a35a00">I度高血圧</text>
  <text x="440" y="60" text-anchor="middle" fill="#a33">II度以上</text>
</svg></body></html>
HTML

# Pictures of the explanatory texts.
cat > "$tmp/artery.html" <<'HTML'
<html><head><meta charset="utf-8"/></head><body style="margin:0;background:#fff">
<svg xmlns="http://www.w3.org/2000/svg" width="300" height="150" font-family="IPAGothic, sans-serif" font-size="13">
  <rect x="10" y="45" width="280" height="16" fill="#e3a0a0"/>
  <rect x="10" y="61" width="280" height="30" fill="#b3262b"/>
  <rect x="10" y="91" width="280" height="16" fill="#e3a0a0"/>
  <path d="M40 76 h60 m-10 -8 l10 8 l-10 8" stroke="#fff" stroke-width="3" fill="none"/>
  <path d="M200 40 v-16 m0 88 v16" stroke="#004e82" stroke-width="2"/>
  <text x="150" y="22" text-anchor="middle" fill="#004e82">血管が広がる</text>
  <text x="150" y="140" text-anchor="middle" fill="#333">上腕動脈（超音波画像）</text>
</svg></body></html>
HTML
cat > "$tmp/cuff.html" <<'HTML'
<html><head><meta charset="utf-8"/></head><body style="margin:0;background:#fff">
<svg xmlns="http://www.w3.org/2000/svg" width="300" height="150" font-family="IPAGothic, sans-serif" font-size="13">
  <rect x="30" y="50" width="240" height="40" rx="20" fill="#f2d6b3"/>
  <rect x="150" y="40" width="70" height="60" rx="8" fill="#004e82"/>
  <text x="185" y="76" text-anchor="middle" fill="#fff">5分</text>
  <text x="150" y="130" text-anchor="middle" fill="#333">前腕を5分間駆血し、解放後の血管の広がりを測定</text>
</svg></body></html>
HTML

render() { wkhtmltoimage --quiet --quality 10 --width "$2" --height "$3" --format png "$tmp/$1.html" "$4"; }
render fmd 620 380 img_edit/fmd_graph.png
render pressure 540 370 img_edit/pressure_graph.png
render artery 300 150 img/artery.png
render cuff 300 150 img/cuff.png
