import { describe, expect, it } from 'vitest';
import { MAX_POLLS, afterPoll, knowledgeFileProblem, pollEnds, shownProgress, sizeText, taskIdOf, usagePercent, videoLinkOf, webSiteOf, type Pending } from './knowledge-rules';
import { normalizePromptConfig } from '@/data/backend-api/tenant';
import { downloadPlanOf } from './knowledge-download';
import { promptConfigOf, roleSettingsOf } from './role-config-rules';

describe('sizes and usage', () => {
  it.each([
    [0, '0 B'],
    [-5, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1048576, '1.0 MB'],
    [40 * 1048576, '40.0 MB'],
  ])('%d bytes', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
  it('usage in percent with two decimals', () => {
    expect(usagePercent(1, 3)).toBe(33.33);
    expect(usagePercent(5, 0)).toBe(0);
  });
});

describe('entries and answers', () => {
  it.each([
    [' https://example.com/faq ', 'https://example.com/faq'],
    ['http://example.com', 'http://example.com'],
    ['example.com', null],
    ['javascript:alert(1)', null],
    ['ftp://example.com', null],
    ['', null],
  ])('web site %j', (input, sent) => {
    expect(webSiteOf(input)).toBe(sent);
  });

  it.each([
    ['youtu.be/abc123', 'https://youtu.be/abc123'],
    ['https://youtu.be/', null],
    ['https://www.youtube.com/watch?v=abc', 'https://www.youtube.com/watch?v=abc'],
    ['m.youtube.com/watch?v=abc', 'https://m.youtube.com/watch?v=abc'],
    ['https://youtube.com/watch?v=%20', null],
    ['https://youtube.com/watch', null],
    ['https://youtube.com/shorts/xyz', 'https://youtube.com/shorts/xyz'],
    ['https://youtube.com/embed/', null],
    ['https://music.youtube.com/watch?v=abc', null],
    ['https://example.com/watch?v=abc', null],
    ['javascript:alert(1)', null],
    ['ftp://youtu.be/abc', null],
  ])('video link %j', (input, sent) => {
    expect(videoLinkOf(input)).toBe(sent);
  });

  it.each([
    [{ taskId: ' t-1 ' }, 't-1'],
    [{ task_id: 't-2' }, 't-2'],
    [{ data: { taskId: 't-3' } }, 't-3'],
    [{ data: { task_id: 't-4' } }, 't-4'],
    [{ id: 'x' }, null],
    [true, null],
  ])('task id of %j', (answer, id) => {
    expect(taskIdOf(answer)).toBe(id);
  });

  it.each([
    [130, 100],
    [-4, 0],
    [40.4, 40],
    [Number.NaN, 0],
  ])('progress %d shows %d', (progress, shown) => {
    expect(shownProgress(progress)).toBe(shown);
  });
});

describe('polling', () => {
  const pending: Pending = { kind: 'text', value: '營業時間', taskId: 't', progress: 0, failed: false };
  it.each([
    ['a running task goes on', { progress: 40, failed: false, completed: false }, 1, { ...pending, progress: 40 }, false],
    ['a finished task drops the entry', { progress: 100, failed: false, completed: true }, 3, null, true],
    ['a failed task stops and keeps the entry', { progress: 20, failed: true, completed: false }, 2, { ...pending, progress: 20, failed: true }, true],
    ['a task stuck at 40 stops at the last poll, left at 40', { progress: 40, failed: false, completed: false }, MAX_POLLS, { ...pending, progress: 40 }, true],
    ['one poll before the last goes on', { progress: 40, failed: false, completed: false }, MAX_POLLS - 1, { ...pending, progress: 40 }, false],
  ])('%s', (_name, answer, polls, entry, ends) => {
    expect(afterPoll(pending, answer)).toEqual(entry);
    expect(pollEnds(answer, polls)).toBe(ends);
  });
});

describe('knowledge files before sending', () => {
  it.each([
    ['手冊.pdf', 10 * 1024 * 1024, null],
    ['手冊.PDF', 1, null],
    ['說明.docx', 5, null],
    ['圖.jpeg', 5, null],
    ['手冊.pdf', 10 * 1024 * 1024 + 1, 'fileTooLarge'],
    ['setup.exe', 5, 'fileTypeRefused'],
    ['noextension', 5, 'fileTypeRefused'],
    ['archive.pdf.zip', 5, 'fileTypeRefused'],
  ])('%s of %i bytes → %s', (name, size, problem) => {
    expect(knowledgeFileProblem({ name, size })).toBe(problem);
  });
});

describe('a download answer', () => {
  it.each([
    [{ accessUrl: 'https://files.example/a.pdf' }, 'a.pdf', { kind: 'open', url: 'https://files.example/a.pdf' }],
    [{ download_url: ' https://x/y ' }, 'a.pdf', { kind: 'open', url: 'https://x/y' }],
    [{ contentBase64: 'data:application/pdf;base64,QUJD', fileName: 'other.pdf' }, '清單.pdf', { kind: 'save', name: '清單.pdf', mimeType: 'application/pdf', base64: 'QUJD' }],
    [{ content_base64: 'QUJD', file_name: '%E8%AA%AA%E6%98%8E.md' }, '', { kind: 'save', name: '說明.md', mimeType: 'text/markdown;charset=utf-8', base64: 'QUJD' }],
    [{ contentBase64: 'QUJD', filename: '%E0%A4%A' }, '', { kind: 'save', name: '%E0%A4%A', mimeType: 'application/octet-stream', base64: 'QUJD' }],
    [{ contentBase64: 'QUJD' }, '', { kind: 'save', name: 'download', mimeType: 'application/octet-stream', base64: 'QUJD' }],
    [{ success: true }, 'a.pdf', { kind: 'missing' }],
    [null, 'a.pdf', { kind: 'missing' }],
  ])('%j (listed as %s)', (answer, listed, plan) => {
    expect(downloadPlanOf(answer, listed)).toEqual(plan);
  });
});

describe('role settings', () => {
  it('take the defaults for missing or empty choices and keep the texts', () => {
    const stored = normalizePromptConfig({ promptConfig: { persona: 'sales', tone: ' ', greetingText: '您好', domainTerms: { userLabel: '會員' } } });
    const settings = roleSettingsOf(stored);
    expect(settings).toMatchObject({ persona: 'sales', background: 'none', tone: 'friendly', contentSize: 'medium', greetingText: '您好', userLabel: '會員', serviceLabel: '' });
    expect(promptConfigOf(settings)).toEqual({
      schemaVersion: 1, persona: 'sales', background: 'none', tone: 'friendly', contentSize: 'medium', greetingText: '您好', thanksText: '', noAnswerText: '', answerStyle: '',
      domainTerms: { userLabel: '會員', serviceLabel: '' },
    });
    expect(roleSettingsOf(undefined).persona).toBe('assistant');
  });
});
