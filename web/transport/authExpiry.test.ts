import { describe, expect, test } from 'vitest';
import { isAuthExpiredError } from './authExpiry';

const withFields = (message: string, fields: Record<string, unknown>) => Object.assign(new Error(message), fields);

describe('isAuthExpiredError', () => {
  test.each([
    ['status 401', { status: 401 }, true],
    ['status "401" as text', { status: '401' }, true],
    ['code UNAUTHORIZED!', { code: 'UNAUTHORIZED!' }, true],
    ['code token_expired', { code: 'token_expired' }, true],
    ['code LOGIN_REQUIRED', { code: 'LOGIN_REQUIRED' }, true],
    ['code as a number', { code: 401001 }, false],
    ['message with 401', withFields('HTTP 请求失败：401 Unauthorized', {}), true],
    ['401 inside a longer number', { message: 'order 14010 failed' }, false],
    ['Forbidden', { message: 'Forbidden' }, true],
    ['token expired (English)', { msg: 'token expired' }, true],
    ['Invalid Token', { msg: 'Invalid Token' }, true],
    ['session expired', { message: 'Session  expired' }, true],
    ['access denied', { message: 'ACCESS DENIED' }, true],
    ['token kicked', { msg: 'token 被踢下線' }, true],
    ['please log in again (traditional)', { msg: '請重新登錄' }, true],
    ['please log in again (simplified)', { msg: '请重新登录' }, true],
    ['token empty', { msg: 'Token不能为空' }, true],
    ['login state expired', { msg: '登錄狀態已失效' }, true],
    ['the client’s own text', new Error('登录状态已失效，请重新登录'), true],
    ['403 about a missing permission', { status: 403, message: '没有权限' }, false],
    ['403 with a token word', { status: 403, message: '权限不足', code: 'TOKEN' }, true],
    ['403 mentioning login', { status: 403, msg: '需要登录' }, true],
    ['plain text', 'token expired', true],
    ['plain unrelated text', 'network down', false],
    ['null', null, false],
    ['envelope failing for another reason', { success: false, msg: '参数错误', code: 'BAD_REQUEST' }, false],
  ])('%s', (_name, error, expected) => {
    expect(isAuthExpiredError(error)).toBe(expected);
  });
});
