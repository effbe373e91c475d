-- 启用外键约束
PRAGMA foreign_keys = ON;

CREATE TABLE IF NOT EXISTS clients (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  alias TEXT,
  avatar TEXT,
  service_number_id TEXT NOT NULL,
  is_vip INTEGER DEFAULT 0,
  vip_level INTEGER,
  manually_marked INTEGER DEFAULT 0,
  joined_at INTEGER NOT NULL,
  last_interaction INTEGER NOT NULL,
  chat_room_id TEXT,
  last_incoming_at INTEGER,
  is_following_only INTEGER DEFAULT 0,
  total_messages INTEGER DEFAULT 0,
  active_days INTEGER DEFAULT 0,
  conversation_count INTEGER DEFAULT 0,
  referral_count INTEGER DEFAULT 0,
  total_purchase REAL,
  order_count INTEGER,
  avg_order_value REAL,
  status_badge TEXT,
  unread_count INTEGER DEFAULT 0,
  last_message TEXT,
  last_message_id TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_clients_service ON clients(service_number_id);
CREATE INDEX IF NOT EXISTS idx_clients_updated ON clients(updated_at);
CREATE INDEX IF NOT EXISTS idx_clients_vip ON clients(is_vip);

-- 客户收藏关系表
CREATE TABLE IF NOT EXISTS client_favorites (
  favorite_id TEXT,
  entity_id TEXT,
  tenant_id TEXT,
  user_id TEXT NOT NULL,
  account_id TEXT,
  service_number_id TEXT NOT NULL,
  client_id TEXT NOT NULL,
  type TEXT,
  channel TEXT,
  create_time INTEGER,
  update_time INTEGER,
  deleted INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, client_id)
);

CREATE TABLE IF NOT EXISTS vip_contacts (
  vip_id TEXT PRIMARY KEY,
  object_id TEXT,
  entity_id TEXT,
  tenant_id TEXT,
  client_id TEXT NOT NULL,
  service_number_id TEXT NOT NULL,
  label_id TEXT,
  label_source_type TEXT,
  label_type TEXT,
  object_type TEXT,
  status TEXT,
  create_time INTEGER,
  update_time INTEGER,
  deleted INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER
);

-- 客户表（简化版，用于关联查询）
CREATE TABLE IF NOT EXISTS customers (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  avatar TEXT,
  status TEXT,
  phone TEXT,
  email TEXT,
  company TEXT,
  channels TEXT, -- JSON array
  tags TEXT, -- JSON array
  source TEXT,
  first_contact INTEGER,
  last_contact INTEGER,
  total_conversations INTEGER DEFAULT 0,
  satisfaction REAL,
  notes TEXT,
  remark_name TEXT,
  entry_source_id TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_customers_updated ON customers(updated_at);

CREATE TABLE IF NOT EXISTS contacts (
  id TEXT PRIMARY KEY,
  create_time INTEGER,
  update_time INTEGER,
  name TEXT,
  age INTEGER,
  gender TEXT,
  birthday INTEGER,
  phone TEXT,
  email TEXT,
  company TEXT,
  is_kova_company INTEGER DEFAULT 0,
  company_address TEXT,
  company_phone TEXT,
  company_email TEXT,
  company_duty TEXT,
  company_department TEXT,
  parent_address_book_id TEXT,
  blood_type TEXT,
  marital_status TEXT,
  languages TEXT,
  interests TEXT,
  status TEXT,
  account_id TEXT,
  tenant_id TEXT,
  service_number_id TEXT,
  channel TEXT,
  is_join_kova INTEGER DEFAULT 0,
  is_bind_kova INTEGER DEFAULT 0,
  is_collect_info INTEGER DEFAULT 0,
  alias TEXT,
  description TEXT,
  business_card_id TEXT,
  open_id TEXT,
  avatar_id TEXT,
  is_favorite INTEGER DEFAULT 0,
  favorite_item TEXT,
  room_id TEXT,
  contact_type TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_contacts_updated ON contacts(updated_at);

-- 任务表
CREATE TABLE IF NOT EXISTS tasks (
  id TEXT PRIMARY KEY,
  task_number INTEGER NOT NULL,
  task_name TEXT NOT NULL,
  description TEXT,
  status TEXT NOT NULL DEFAULT 'in_progress',
  due_date INTEGER,
  business_id TEXT,
  customer_id TEXT,
  customer_room_id TEXT,
  related_chat_room_id TEXT,
  task_room_id TEXT NOT NULL,
  is_pinned INTEGER DEFAULT 0,
  is_urgent INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_update_time INTEGER NOT NULL,
  completed_at INTEGER,
  last_message TEXT,
  last_message_raw TEXT,
  unread_count INTEGER DEFAULT 0,
  customer_name TEXT,
  customer_avatar TEXT,
  owner_id TEXT,
  owner_name TEXT,
  owner_avatar TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_tasks_customer ON tasks(customer_id);
CREATE INDEX IF NOT EXISTS idx_tasks_status ON tasks(status);
CREATE INDEX IF NOT EXISTS idx_tasks_updated ON tasks(updated_at);

-- 任务成员表
CREATE TABLE IF NOT EXISTS task_members (
  task_id TEXT NOT NULL,
  member_id TEXT NOT NULL,
  member_name TEXT NOT NULL,
  member_avatar TEXT,
  member_status TEXT,
  role TEXT NOT NULL DEFAULT 'member',
  PRIMARY KEY (task_id, member_id)
);

-- 任务消息表
CREATE TABLE IF NOT EXISTS task_messages (
  id TEXT PRIMARY KEY,
  task_id TEXT NOT NULL,
  content TEXT NOT NULL,
  message_type TEXT,
  attachment_json TEXT,
  sender_id TEXT,
  sender_name TEXT,
  sender_avatar TEXT,
  is_self INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL,
  synced_at INTEGER
);
CREATE INDEX IF NOT EXISTS idx_task_messages_task ON task_messages(task_id, created_at);

-- 搜尋歷史
CREATE TABLE IF NOT EXISTS search_history (
  id TEXT PRIMARY KEY,
  keyword TEXT NOT NULL,
  timestamp INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS todos (
  id TEXT PRIMARY KEY,
  create_time INTEGER,
  update_time INTEGER,
  delete_time INTEGER,
  title TEXT,
  remind_time INTEGER,
  status TEXT,
  account_id TEXT,
  tenant_id TEXT,
  room_id TEXT,
  synced_at INTEGER,
  related_message_id TEXT
);
CREATE INDEX IF NOT EXISTS idx_todos_tenant_status ON todos(tenant_id, status, create_time DESC);
CREATE INDEX IF NOT EXISTS idx_todos_tenant_reminder ON todos(tenant_id, remind_time ASC, status);

-- 聊天室表
CREATE TABLE IF NOT EXISTS chat_rooms (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  contact_type TEXT,
  avatar TEXT,
  avatar_bg TEXT,
  avatar_text TEXT,
  customer_id TEXT,
  owner_id TEXT,
  tenant_id TEXT,
  service_number_id TEXT,
  last_message TEXT,
  last_message_id TEXT,
  time TEXT,
  update_time TEXT,
  status TEXT NOT NULL,
  session_status TEXT,
  session_id TEXT,
  sponsor_id TEXT,
  is_transfer INTEGER DEFAULT 0,
  transfer_reason TEXT,
  room_type TEXT NOT NULL,
  unread_count INTEGER DEFAULT 0,
  is_pinned INTEGER DEFAULT 0,
  is_favorite INTEGER DEFAULT 0,
  is_muted INTEGER DEFAULT 0,
  is_read INTEGER DEFAULT 1,
  has_draft INTEGER DEFAULT 0,
  has_failed INTEGER DEFAULT 0,
  is_vip INTEGER DEFAULT 0,
  message_source TEXT,
  secretary_name TEXT,
  member_count INTEGER,
  hidden_to_secretary INTEGER DEFAULT 0,
  agent_id TEXT,
  agent_name TEXT,
  service_started_at INTEGER,
  business_id TEXT,
  parent_room_id TEXT,
  merge_target_room_id TEXT,
  task_info TEXT, -- JSON
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_chat_rooms_customer ON chat_rooms(customer_id);
CREATE INDEX IF NOT EXISTS idx_chat_rooms_status ON chat_rooms(status);
CREATE INDEX IF NOT EXISTS idx_chat_rooms_updated ON chat_rooms(updated_at);

CREATE TABLE IF NOT EXISTS rooms (
  id TEXT PRIMARY KEY,
  create_time INTEGER,
  update_time INTEGER,
  unread_count INTEGER DEFAULT 0,
  name TEXT,
  type TEXT,
  tenant_id TEXT,
  account_id TEXT,
  owner_id TEXT,
  avatar_id TEXT,
  status TEXT,
  last_message TEXT,
  home_page_pic_id TEXT,
  is_mute INTEGER DEFAULT 0,
  service_number_id TEXT,
  is_transfer INTEGER DEFAULT 0,
  transfer_reason TEXT,
  session_status TEXT,
  session_id TEXT,
  agent_id TEXT,
  is_owner_stop INTEGER DEFAULT 0,
  business_id TEXT,
  business_name TEXT,
  business_status TEXT,
  business_description TEXT,
  business_complete_time INTEGER,
  business_end_time INTEGER,
  main_room_id TEXT,
  weight INTEGER,
  member_count INTEGER,
  member_ids TEXT,
  contact_id TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_rooms_contact ON rooms(contact_id);
CREATE INDEX IF NOT EXISTS idx_rooms_session_status ON rooms(session_status);
CREATE INDEX IF NOT EXISTS idx_rooms_updated ON rooms(updated_at);

CREATE TABLE IF NOT EXISTS room_members (
  id TEXT PRIMARY KEY NOT NULL,
  create_time INTEGER,
  update_time INTEGER,
  member_id TEXT,
  open_id TEXT,
  type TEXT,
  room_id TEXT,
  room_type TEXT,
  account_id TEXT,
  tenant_id TEXT,
  status TEXT,
  privilege TEXT,
  last_received_sequence INTEGER,
  last_read_sequence INTEGER,
  first_sequence INTEGER,
  dfr_time INTEGER,
  mute INTEGER,
  top INTEGER,
  top_time INTEGER,
  main_room_id TEXT,
  service_number_id TEXT,
  contact_type TEXT,
  last_message TEXT,
  user_info_id TEXT,
  user_info_open_id TEXT,
  user_info_name TEXT,
  user_info_avatar_id TEXT
);
CREATE INDEX IF NOT EXISTS idx_room_members_room ON room_members(room_id, update_time);
CREATE INDEX IF NOT EXISTS idx_room_members_tenant_member ON room_members(tenant_id, member_id);

CREATE TABLE IF NOT EXISTS tenant_members (
  member_id TEXT NOT NULL,
  tenant_id TEXT NOT NULL,
  room_id TEXT NOT NULL,
  service_number_id TEXT,
  account_id TEXT,
  user_id TEXT,
  name TEXT,
  avatar_id TEXT,
  status TEXT,
  privilege TEXT,
  type TEXT,
  mute INTEGER,
  top INTEGER,
  top_time INTEGER,
  last_read_sequence INTEGER,
  last_received_sequence INTEGER,
  create_time INTEGER,
  update_time INTEGER,
  deleted INTEGER,
  PRIMARY KEY (tenant_id, member_id)
);
CREATE INDEX IF NOT EXISTS idx_tenant_members_tenant_room ON tenant_members(tenant_id, room_id);
CREATE INDEX IF NOT EXISTS idx_tenant_members_tenant_account ON tenant_members(tenant_id, account_id);

CREATE TABLE IF NOT EXISTS tenant_assistant_cache (
  tenant_id TEXT NOT NULL,
  service_number_id TEXT NOT NULL,
  assistant_id TEXT NOT NULL,
  name TEXT,
  avatar_id TEXT,
  avatar_url TEXT,
  status TEXT,
  description TEXT,
  source TEXT,
  update_time INTEGER,
  PRIMARY KEY (tenant_id, service_number_id, assistant_id)
);

CREATE TABLE IF NOT EXISTS tenant_member_sync (
  tenant_id TEXT NOT NULL,
  room_id TEXT NOT NULL,
  refresh_time INTEGER,
  updated_at INTEGER,
  PRIMARY KEY (tenant_id, room_id)
);

CREATE TABLE IF NOT EXISTS service_numbers (
  id TEXT PRIMARY KEY NOT NULL,
  create_time INTEGER,
  update_time INTEGER,
  name TEXT,
  type TEXT,
  code TEXT,
  description TEXT,
  open_type TEXT,
  status TEXT,
  avatar_id TEXT,
  tenant_id TEXT,
  member_room_id TEXT
);
CREATE INDEX IF NOT EXISTS idx_service_numbers_tenant ON service_numbers(tenant_id, update_time);

CREATE TABLE IF NOT EXISTS line_group_contact_relations (
  service_number_id TEXT NOT NULL,
  line_group_id TEXT NOT NULL,
  contact_id TEXT NOT NULL,
  relation_id TEXT,
  tenant_id TEXT,
  line_group_room_id TEXT,
  service_room_id TEXT,
  scope_id TEXT,
  status TEXT,
  contact_type TEXT,
  name TEXT,
  alias TEXT,
  raw_name TEXT,
  source_contact_id TEXT,
  avatar_id TEXT,
  account_id TEXT,
  channel TEXT,
  contact_create_time INTEGER,
  contact_update_time INTEGER,
  relation_create_time INTEGER,
  relation_update_time INTEGER,
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  PRIMARY KEY (service_number_id, line_group_id, contact_id)
);
CREATE INDEX IF NOT EXISTS idx_line_group_contact_relations_scope
  ON line_group_contact_relations(service_number_id, line_group_id, status, updated_at);

-- 消息表
CREATE TABLE IF NOT EXISTS messages (
  id TEXT PRIMARY KEY,
  room_id TEXT NOT NULL,
  tenant_id TEXT,
  sender_id TEXT,
  sender_name TEXT,
  content TEXT,
  content_type TEXT NOT NULL,
  sequence INTEGER,
  send_time INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'sent',
  reply_to_id TEXT,
  thread_id TEXT,
  source TEXT,
  source_room_id TEXT,
  flags TEXT,
  read_count INTEGER DEFAULT 0,
  delivered_count INTEGER DEFAULT 0,
  extra TEXT,
  -- 同步字段
  created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_messages_room_time ON messages(room_id, send_time);
-- 按序号翻页（房间内最新的消息在前）
CREATE INDEX IF NOT EXISTS idx_messages_room_sequence ON messages(room_id, sequence);
CREATE INDEX IF NOT EXISTS idx_messages_tenant_room_time ON messages(tenant_id, room_id, send_time);
CREATE INDEX IF NOT EXISTS idx_messages_thread_time ON messages(thread_id, send_time);
CREATE INDEX IF NOT EXISTS idx_messages_sender_time ON messages(sender_id, send_time);

-- 消息附件表
CREATE TABLE IF NOT EXISTS message_attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  message_id TEXT NOT NULL,
  media_type TEXT NOT NULL,
  file_name TEXT,
  file_size INTEGER,
  file_url TEXT,
  blob_path TEXT,
  is_downloaded INTEGER DEFAULT 0,
  download_path TEXT,
  width INTEGER,
  height INTEGER,
  duration INTEGER,
  extra TEXT
);
CREATE INDEX IF NOT EXISTS idx_message_attachments_mid ON message_attachments(message_id);

-- 消息回执表
CREATE TABLE IF NOT EXISTS message_receipts (
  message_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  status TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (message_id, user_id)
);
CREATE INDEX IF NOT EXISTS idx_message_receipts_status ON message_receipts(message_id, status);

-- 会话同步位点
CREATE TABLE IF NOT EXISTS room_sync_state (
  room_id TEXT PRIMARY KEY,
  last_message_id TEXT,
  last_sync_at INTEGER NOT NULL,
  pending_message_ids TEXT
);
CREATE INDEX IF NOT EXISTS idx_room_sync_state_time ON room_sync_state(last_sync_at);

-- 标签表
CREATE TABLE IF NOT EXISTS labels (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  tenant_id TEXT,
  service_number_id TEXT,
  description TEXT,
  color TEXT,
  status TEXT,
  source_type TEXT,
  label_type TEXT,
  owner_id TEXT,
  is_readonly INTEGER DEFAULT 0,
  vccid TEXT,
  create_time INTEGER,
  update_time INTEGER,
  refresh_time INTEGER,
  -- 同步字段
  created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER
);

-- 联系人标签关联
CREATE TABLE IF NOT EXISTS contact_labels (
  label_id TEXT NOT NULL,
  contact_id TEXT NOT NULL,
  tenant_id TEXT,
  service_number_id TEXT,
  status TEXT,
  create_time INTEGER,
  update_time INTEGER,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  PRIMARY KEY (label_id, contact_id, tenant_id, service_number_id)
);
CREATE INDEX IF NOT EXISTS idx_contact_labels_label ON contact_labels(label_id);
CREATE INDEX IF NOT EXISTS idx_contact_labels_contact_scope ON contact_labels(contact_id, tenant_id, service_number_id);
CREATE INDEX IF NOT EXISTS idx_contact_labels_scope_status ON contact_labels(tenant_id, service_number_id, status);

-- 同步元数据表
CREATE TABLE IF NOT EXISTS sync_metadata (
  entity TEXT PRIMARY KEY,
  last_sync_at INTEGER NOT NULL,
  last_sync_version TEXT
);

-- 同步队列表
CREATE TABLE IF NOT EXISTS sync_queue (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  entity TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  operation TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  synced_at INTEGER,
  retry_count INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_sync_queue_pending ON sync_queue(synced_at) WHERE synced_at IS NULL;

-- 用户配置表
CREATE TABLE IF NOT EXISTS user_config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000)
);

-- 房间配置表
CREATE TABLE IF NOT EXISTS room_config (
  room_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  PRIMARY KEY (room_id, key)
);

-- 认证账户表
CREATE TABLE IF NOT EXISTS auth_accounts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  mobile TEXT,
  country_code TEXT,
  login_type TEXT,
  online_id TEXT,
  person_room_id TEXT,
  system_account_id TEXT,
  login_status TEXT,
  is_mute INTEGER NOT NULL DEFAULT 0,
  account_type TEXT,
  is_initial INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000)
);

-- 会话表
CREATE TABLE IF NOT EXISTS auth_sessions (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  token TEXT NOT NULL,
  is_new_user INTEGER DEFAULT 0,
  current_tenant_id TEXT,
  current_tenant_info TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_auth_sessions_account ON auth_sessions(account_id);

CREATE TABLE IF NOT EXISTS tenant_relations (
  id TEXT NOT NULL,
  account_id TEXT NOT NULL,
  name TEXT NOT NULL,
  short_name TEXT,
  avatar_id TEXT,
  unread_count INTEGER NOT NULL DEFAULT 0,
  tenant_account_id TEXT,
  relation_id TEXT,
  open_id TEXT,
  boss_service_number_id TEXT,
  boss_service_number_owner_id TEXT,
  boss_service_number_name TEXT,
  boss_service_number_avatar_id TEXT,
  boss_service_number_description TEXT,
  boss_service_number_member_room_id TEXT,
  official_service_number_id TEXT,
  manage_service_number_id TEXT,
  system_room_id TEXT,
  join_time TEXT,
  is_last_tenant INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  PRIMARY KEY (account_id, id)
);
CREATE INDEX IF NOT EXISTS idx_tenant_relations_account ON tenant_relations(account_id);

CREATE TABLE IF NOT EXISTS tenant_employee_profiles (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  tenant_id TEXT NOT NULL,
  name TEXT,
  channel TEXT,
  person_room_id TEXT,
  join_type TEXT,
  status TEXT,
  avatar_id TEXT,
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000)
);
CREATE INDEX IF NOT EXISTS idx_tenant_employee_profiles_account_tenant
  ON tenant_employee_profiles(account_id, tenant_id);

CREATE TABLE IF NOT EXISTS tenant_employees (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  account_id TEXT,
  name TEXT,
  channel TEXT,
  person_room_id TEXT,
  join_type TEXT,
  status TEXT,
  avatar_id TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_tenant_employees_tenant ON tenant_employees(tenant_id, updated_at);

-- 旧版认证用户表（兼容历史数据）
CREATE TABLE IF NOT EXISTS auth_users (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT NOT NULL,
  line_id TEXT,
  avatar TEXT,
  tenant_id TEXT NOT NULL,
  tenant_name TEXT NOT NULL,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);

-- 服务号表
CREATE TABLE IF NOT EXISTS business_accounts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT,
  color TEXT,
  description TEXT,
  created_at TEXT,
  stats_total_served INTEGER DEFAULT 0,
  stats_satisfaction REAL DEFAULT 0,
  stats_response_time TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);

-- 租户会话表
CREATE TABLE IF NOT EXISTS tenant_conversations (
  id TEXT PRIMARY KEY,
  customer TEXT NOT NULL,
  avatar TEXT,
  channel TEXT,
  last_message TEXT,
  timestamp INTEGER,
  unread INTEGER DEFAULT 0,
  type TEXT,
  status TEXT,
  tags TEXT,
  is_alert INTEGER DEFAULT 0,
  wait_time INTEGER,
  customer_id TEXT,
  related_tasks TEXT,
  -- 同步字段
  updated_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_tenant_conversations_updated ON tenant_conversations(updated_at);

-- 租户会话消息表
CREATE TABLE IF NOT EXISTS tenant_messages (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL,
  type TEXT NOT NULL,
  sender TEXT,
  avatar TEXT,
  content TEXT,
  timestamp INTEGER,
  is_read INTEGER DEFAULT 0,
  ai_context TEXT,
  -- 同步字段
  created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now') * 1000),
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0,
  FOREIGN KEY (conversation_id) REFERENCES tenant_conversations(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_tenant_messages_conversation ON tenant_messages(conversation_id, timestamp);

-- 业务表
CREATE TABLE IF NOT EXISTS business (
  id TEXT PRIMARY KEY,
  code TEXT,
  name TEXT NOT NULL,
  primary_name TEXT,
  end_timestamp INTEGER,
  description TEXT,
  business_manager_id TEXT,
  business_executor_id TEXT,
  business_customer_id TEXT,
  business_executor_avatar_id TEXT,
  business_customer_avatar_id TEXT,
  business_manager_avatar_id TEXT,
  business_customer_name TEXT,
  business_executor_name TEXT,
  business_manager_name TEXT,
  update_time INTEGER,
  primary_id TEXT,
  synced_at INTEGER,
  is_deleted INTEGER DEFAULT 0
);
