// Every text of the catalogue is written for its language: not blank, not the key itself, English
// without Chinese, Traditional Chinese without Simplified-only characters and the reverse. The key
// sets and placeholders of the three languages are compared in catalogue.test.ts.

import { describe, expect, it } from 'vitest';
import { NAMESPACES, resources } from '../resources';

type Texts = Map<string, string>;

function textsOf(language: string): Texts {
  const texts: Texts = new Map();
  const walk = (node: unknown, key: string) => {
    if (node !== null && typeof node === 'object') {
      for (const [part, child] of Object.entries(node)) walk(child, key.endsWith(':') ? key + part : `${key}.${part}`);
    } else {
      texts.set(key, node as string);
    }
  };
  for (const ns of NAMESPACES) walk(resources[language]?.[ns] ?? {}, `${ns}:`);
  return texts;
}

// Han ideographs, CJK punctuation and full-width forms: none belongs in an English text.
const CJK = /[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef]/u;

// Chinese texts that stay as they are in English: none so far. A name of a product or a person
// written in Chinese would be listed here with its key.
const CHINESE_IN_ENGLISH = new Set<string>();

// The date wheel writes 2026年 12月 24日 in Chinese; in English the numbers stand alone, so their
// unit suffixes are a blank.
const BLANK_IN_ENGLISH = new Set(['tasks:form.picker.yearSuffix', 'tasks:form.picker.monthSuffix', 'tasks:form.picker.daySuffix']);

// Pairs of one Simplified and one Traditional form of the same character, each form used in one
// script only (characters shared by both scripts, such as 台, 里, 后 or 干, are left out). Mostly the
// characters of this interface's own words: send, settings, page, button, account, service, message.
const SCRIPT_PAIRS = [
  '发發', '们們', '这這', '说說', '时時', '对對', '设設', '图圖', '开開', '关關', '页頁', '项項', '钮鈕',
  '户戶', '务務', '会會', '个個', '为為', '与與', '来來', '员員', '态態', '载載', '网網', '络絡', '录錄',
  '码碼', '请請', '输輸', '选選', '择擇', '删刪', '确確', '认認', '机機', '号號', '线線', '账帳', '专專',
  '业業', '话話', '讯訊', '视視', '频頻', '显顯', '应應', '级級', '续續', '统統', '计計', '过過', '还還',
  '进進', '间間', '问問', '题題', '无無', '实實', '现現', '点點', '击擊', '条條', '标標', '签簽', '长長',
  '数數', '据據', '库庫', '单單', '备備', '错錯', '误誤', '败敗', '转轉', '让讓', '编編', '辑輯', '传傳',
  '语語', '订訂', '购購', '买買', '费費', '价價', '钱錢', '动動', '启啟', '队隊', '报報', '处處', '览覽',
  '结結', '东東', '车車', '门門', '见見', '观觀', '听聽', '声聲', '书書', '广廣', '届屆', '离離', '难難',
  '样樣', '节節', '产產', '历歷', '归歸', '当當', '尽盡', '从從', '么麼', '头頭', '种種', '类類', '权權',
  '体體', '导導', '总總', '闭閉', '亲親', '画畫', '绑綁', '积積', '额額', '细細', '档檔', '连連', '邮郵',
  '达達', '触觸', '营營', '销銷', '场場', '组組', '领領', '区區', '筛篩', '预預', '试試', '测測', '验驗',
  '证證', '简簡', '读讀', '写寫', '复複', '复復', '乐樂', '钟鐘', '钟鍾', '帮幫', '纪紀', '扫掃', '团團',
  '执執', '优優', '质質',
];
const SIMPLIFIED_ONLY = new Set(SCRIPT_PAIRS.map((pair) => pair[0]!));
const TRADITIONAL_ONLY = new Set(SCRIPT_PAIRS.map((pair) => pair[1]!));

const charactersIn = (text: string, table: Set<string>) => [...text].filter((ch) => table.has(ch));

const languages = {
  'zh-TW': textsOf('zh-TW'),
  'zh-CN': textsOf('zh-CN'),
  en: textsOf('en'),
};

describe('catalogue texts', () => {
  it('the script table names each pair once and no character in both scripts', () => {
    expect(new Set(SCRIPT_PAIRS).size).toBe(SCRIPT_PAIRS.length);
    expect([...SIMPLIFIED_ONLY].filter((ch) => TRADITIONAL_ONLY.has(ch))).toEqual([]);
  });

  it.each([
    ['发送图片', 'zh-TW', ['发', '图']],
    ['發送圖片', 'zh-CN', ['發', '圖']],
    ['快速設定', 'zh-TW', []],
    ['快速设置', 'zh-CN', []],
  ] as const)('finds the wrong script in %s (%s)', (text, language, found) => {
    expect(charactersIn(text, language === 'zh-TW' ? SIMPLIFIED_ONLY : TRADITIONAL_ONLY)).toEqual(found);
  });

  it.each(Object.entries(languages))('%s: no text is blank or a key', (language, texts) => {
    const bad = [...texts].filter(([key, text]) => {
      if (typeof text !== 'string') return true;
      if (!text.trim()) return !(language === 'en' && BLANK_IN_ENGLISH.has(key));
      const path = key.slice(key.indexOf(':') + 1);
      const last = path.slice(path.lastIndexOf('.') + 1);
      return text === key || text === path || (text === last && /[a-z][A-Z]/.test(last));
    });
    expect(bad).toEqual([]);
  });

  it('no English text holds Chinese characters', () => {
    const bad = [...languages.en].filter(([key, text]) => CJK.test(text) && !CHINESE_IN_ENGLISH.has(key));
    expect(bad).toEqual([]);
  });

  it('no Traditional Chinese text holds Simplified-only characters', () => {
    const bad = [...languages['zh-TW']].filter(([, text]) => charactersIn(text, SIMPLIFIED_ONLY).length > 0);
    expect(bad).toEqual([]);
  });

  it('no Simplified Chinese text holds Traditional-only characters', () => {
    const bad = [...languages['zh-CN']].filter(([, text]) => charactersIn(text, TRADITIONAL_ONLY).length > 0);
    expect(bad).toEqual([]);
  });
});
